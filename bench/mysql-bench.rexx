/* Times row delivery (one SQLCOMMAND into a stem, then single-row SQLFETCH
   calls) and a bulk insert in one transaction (the text built by hand for
   each row, then one prepared statement executed with bind values). */
options NOEXT_COMMANDS_AS_FUNCS
parse arg rows .
if rows = '' then rows = 100000
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
if SQLCONNECT(, user, password, db) <> 0 then call fail 'connect'
query = 'select seq as id, seq * 2 as twice, concat(''row '', seq) as name, seq / 4 as quarter from seq_1_to_'rows

call time 'R'
if SQLCOMMAND('r', query) <> 0 then call fail 'command'
elapsed = time('E')
if SQLCA.ROWCOUNT <> rows then call fail 'command rows'
say '  SQLCOMMAND into a stem:        ' rate(rows, elapsed)

drop r.
if SQLPREPARE('s', query) <> 0 | SQLOPEN('s') <> 0 then call fail 'open'
call time 'R'
do n = 1 while SQLFETCH('s') = 1
end
elapsed = time('E')
if n - 1 <> rows then call fail 'fetched' n - 1
say '  single-row SQLFETCH calls:     ' rate(rows, elapsed)

/* The same rows into two tables of three columns, a quote in every name. The
   server's own pace (flushing what an earlier round wrote, dropping the rows
   a truncation let go) weighs more than either way's cost, so an untimed
   round of each way comes first, then three rounds of each in turns, each
   into a table that a truncation has just emptied of a whole round's rows;
   each way's best is reported. */
do t = 1 to 2
  call SQLCOMMAND 'drop table if exists ins't
  if SQLCOMMAND('create table ins't '(id int primary key, name varchar(40), amount double)') <> 0 then call fail 'create'
end
if SQLPREPARE('add', 'insert into ins2 values (?, ?, ?)') <> 0 then call fail 'prepare'
best.hand = 0; best.bound = 0
order = 'HAND BOUND HAND BOUND BOUND HAND HAND BOUND'
untimed = 2
do round = 1 to words(order)
  way = word(order, round)
  call SQLCOMMAND 'truncate table ins' || (1 + (way = 'BOUND'))
  call time 'R'
  if way = 'HAND' then
    do i = 1 to rows
      name = "row's" i
      if SQLCOMMAND("insert into ins1 values ("i", '"changestr("'", name, "''")"', "i / 4")") <> 0 then call fail 'insert'
    end
  else
    do i = 1 to rows
      if SQLEXECUTE('add', 'INT', i, 'VARCHAR', "row's" i, 'DOUBLE', i / 4) <> 0 then call fail 'execute'
    end
  if SQLCOMMIT() <> 0 then call fail 'commit'
  elapsed = max(time('E'), 0.000001)
  if round > untimed then best.way = max(best.way, rows / elapsed)
end
say '  insert, text built by hand:    ' format(best.hand, , 0) 'rows/s'
say '  insert, SQLEXECUTE bind values:' format(best.bound, , 0) 'rows/s'
if SQLCOMMAND('c', 'select count(*) as same from ins1 join ins2 using (id, name, amount)') <> 0 | c.same.1 <> rows then
  call fail 'the two tables differ'
call SQLCOMMAND 'drop table ins1, ins2'
call SQLDISCONNECT
exit 0

rate: procedure
  parse arg count, seconds
  if seconds = 0 then seconds = 0.000001
  return format(count / seconds, , 0) 'rows/s ('format(seconds, , 3) 's)'

fail:
  say 'failed:' arg(1) SQLCA.SQLERRM SQLCA.INTERRM
  exit 1
