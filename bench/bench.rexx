/* The sorvik side of the benchmark (run by sqlite-bench.sh):
     bench.rexx time ROWS DATABASE     times the inserts (one row per statement,
                                       then 100 rows per statement with the
                                       values from stems), the query into a
                                       stem and the single-row fetches
     bench.rexx fill ROWS DATABASE     only inserts the rows
     bench.rexx command ROWS DATABASE  only queries ROWS rows into a stem
     bench.rexx fetch ROWS DATABASE    only fetches ROWS rows one at a time */
options NOEXT_COMMANDS_AS_FUNCS
parse arg task rowCount database
if LITECONNECT('bench', , , database) \== 0 then call Fail 'connect'
query = 'select k, i, r, t from b limit' rowCount
select
  when task == 'time' then do
    call Create
    call time 'R'
    call Fill
    call Report 'inserts, 3 bound values, one transaction', rowCount, time('E')
    if LITECOMMAND('delete from b') \== 0 then call Fail 'delete'
    call time 'R'
    bulkRows = BulkFill()
    call Report 'inserts of 100 rows, 300 values from stems', bulkRows, time('E')
    call time 'R'
    call Command
    call Report 'LITECOMMAND into a stem, 4 columns', r.k.0, time('E')
    call time 'R'
    fetched = Fetch()
    call Report 'single-row LITEFETCH calls, 4 columns', fetched, time('E')
  end
  when task == 'fill' then do
    call Create
    call Fill
  end
  when task == 'command' then call Command
  when task == 'fetch' then call Fetch
  otherwise call Fail 'unknown task' task
end
exit 0

Create:
  if LITECOMMAND('create table b(k integer primary key, i integer, r real, t text)') \== 0 then call Fail 'create'
  return

/* The clock that times a task is the caller's: an internal routine's own
   resets do not reach it. */
Fill:
  if LITEPREPARE('ins', 'insert into b(i, r, t) values(?, ?, ?)') \== 0 then call Fail 'prepare'
  if LITECOMMAND('begin') \== 0 then call Fail 'begin'
  do n = 1 to rowCount
    if LITEEXECUTE('ins', 'INT', n, 'FLOAT', n'.25', 'TEXT', 'row' n) \== 0 then call Fail 'insert' n
  end
  if LITECOMMIT() \== 0 then call Fail 'commit'
  return

/* The same rows by statements of 100 rows each, their 300 values read from
   two stems, which the loop fills as a script would. (Its variables are
   named unlike the columns K, I, R and T, which are tails of R..) */
BulkFill:
  perStatement = 100
  text = 'insert into b(i, r, t) values(?, ?, ?)' || copies(', (?, ?, ?)', perStatement - 1)
  if LITEPREPARE('bulk', text) \== 0 then call Fail 'prepare bulk'
  do slot = 1 to 3 * perStatement by 3
    bt.slot = 'INT'; next = slot + 1; bt.next = 'FLOAT'; next = slot + 2; bt.next = 'TEXT'
  end
  bt.0 = 3 * perStatement; bv.0 = 3 * perStatement
  if LITECOMMAND('begin') \== 0 then call Fail 'begin'
  do base = 0 to rowCount - perStatement by perStatement
    slot = 0
    do n = base + 1 to base + perStatement
      slot = slot + 1; bv.slot = n
      slot = slot + 1; bv.slot = n'.25'
      slot = slot + 1; bv.slot = 'row' n
    end
    if LITEEXECUTE('bulk', 'BT.', 'BV.') \== 0 then call Fail 'bulk insert' base
  end
  if LITECOMMIT() \== 0 then call Fail 'commit'
  return rowCount - rowCount // perStatement

Command:
  if LITECOMMAND('r', query) \== 0 then call Fail 'query'
  if r.t.rowCount \== 'row' rowCount then call Fail 'last row'
  return

Fetch:
  if LITEPREPARE('f', query) \== 0 | LITEOPEN('f') \== 0 then call Fail 'open'
  do fetched = 0 while LITEFETCH('f') == 1
  end
  if fetched \= rowCount then call Fail 'fetched' fetched
  return fetched

Report: procedure
  parse arg what, rows, seconds
  say '  'left(what, 44) right(rows, 8) 'rows' right(format(seconds, , 3), 8) 's',
    right(format(rows / max(seconds, 0.000001), , 0), 12) 'rows/s'
  return

Fail:
  say 'bench failed:' arg(1) LITECA.SQLERRM LITECA.INTERRM
  exit 1
