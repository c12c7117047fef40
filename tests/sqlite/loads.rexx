/* Many rows from stems in one LITEEXECUTE (the ROWS form): every datatype
   class stores what a row at a time stores, awkward bytes arrive whole, a
   failing row is named and ends the load with the rows before it kept as the
   transaction says, and the form's counts and arguments are checked. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'loads.db'), 0

/* One column per datatype class; each row once through the single-row form
   into ONE and all rows through ROWS into MANY: the two tables must hold the
   same values of the same types. */
cols = 'INTEGER FLOAT NUMERIC BOOLEAN BLOB TEXT'
call check 'tables', LITECOMMAND('create table one(i, f, n, b, x, t)') LITECOMMAND('create table many(i, f, n, b, x, t)'),,
  '0 0'
call check 'prepare', LITEPREPARE('one', 'insert into one values(?, ?, ?, ?, ?, ?)'),
  LITEPREPARE('many', 'insert into many values(?, ?, ?, ?, ?, ?)'), '0 0'
rows = '42|1.5|7|1|ab|hello' ||,
  '#-9223372036854775808|-2.5e-10|7.25|0|a' || '00'x || 'b|0042' ||,
  '#1.0|x|1e3|true||' ||,
  '#12abc|.5|abc|2|\N|' || 'c3bc'x || 'ber ' || 'e29c93'x ||,
  '#|||||' ||,
  '#9223372036854775808|1e400|-0| 1|' || copies('xy', 5000) || '|' || copies('long text ', 1000)
types.0 = words(cols)
do c = 1 to words(cols)
  types.c = word(cols, c)
end
n = 0
do while rows \== ''
  parse var rows line '#' rows
  n = n + 1
  args = ''
  do c = 1 to words(cols)
    parse var line v.c.n '|' line
    args = args', types.'c', v.'c'.'n
  end
  interpret 'call check "one row" n, LITEEXECUTE("one"' args '), 0'
end
do c = 1 to words(cols)
  v.c.0 = n
end
call check 'all rows', LITEEXECUTE('many', 'ROWS', 'types.', 'v.1.', 'v.2.', 'v.3.', 'v.4.', 'v.5.', 'v.6.'),
  LITECA.ROWCOUNT LITECA.FAILEDROW, '0' n 0
dump = "select quote(i) || typeof(i) || quote(f) || typeof(f) || quote(n) || typeof(n) || quote(b) ||" ,
  "typeof(b) || quote(x) || typeof(x) || quote(t) || typeof(t) as d from"
call check 'same stored values', Rows(dump 'many order by rowid'), Rows(dump 'one order by rowid')
call check 'of the kinds', Rows('select typeof(i) || typeof(x) || typeof(t) as d from many order by rowid'),,
  'integerblobtext|integerblobtext|textnullnull|textblobtext|nullnullnull|textblobtext'

/* Bytes that a format with escapes could garble, with an empty value kept
   apart from NULL. */
call check 'nullstringin', LITEVARIABLE('NULLSTRINGIN', 'NULL'), 0
awkward = 'a' || '09'x || 'b|line' || '0a'x || 'feed|cr' || '0d0a'x || '|back\slash|\N|\.|\\|' ||,
  "it's ""quoted""||" || 'e697a5e69cac'x || '| lead and trail |' || '00'x || 'nul' || '00'x || '|NULL'
call check 'escapes table', LITECOMMAND('create table esc(n integer, t text, b blob)'), 0
k = 0
do while awkward \== ''
  parse var awkward one '|' awkward
  k = k + 1
  esn.k = k; est.k = one; esb.k = one
end
esn.0 = k; est.0 = k; esb.0 = k
et.0 = 3; et.1 = 'INTEGER'; et.2 = 'TEXT'; et.3 = 'BLOB'
call check 'escapes load', LITEPREPARE('esc', 'insert into esc values(?, ?, ?)'),
  LITEEXECUTE('esc', 'ROWS', 'et.', 'esn.', 'est.', 'esb.'), '0 0'
stored = Rows('select n, hex(t) as t, hex(b) as b, t is null as tn, b is null as bn from esc order by n')
expected = ''
do i = 1 to k
  isNull = est.i == 'NULL'
  hex = c2x(est.i)
  if isNull then hex = ''
  expected = expected'|'i hex hex isNull isNull
end
call check 'escapes stored', stored, substr(expected, 2)
call check 'nullstringin back', LITEVARIABLE('NULLSTRINGIN', ''), 0

/* A failing row: -1, its number, the engine's message; the load's own
   transaction keeps the rows before it, the script's transaction holds them
   until it is rolled back. */
call check 'keys', LITECOMMAND('create table u(k integer primary key, v text)'), 0
call check 'prepare keys', LITEPREPARE('u', 'insert into u values(?, ?)'), 0
kt.0 = 2; kt.1 = 'INTEGER'; kt.2 = 'TEXT'
parse value 5 1 2 2 3 4 with kk.0 kk.1 kk.2 kk.3 kk.4 kk.5
parse value 5 'a b c d e' with kv.0 kv.1 kv.2 kv.3 kv.4 kv.5
call check 'row 3 fails', LITEEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.'), -1
call check 'named', LITECA.FAILEDROW LITECA.SQLERRM, '3 UNIQUE constraint failed: u.k'
call check 'rows before kept', Rows('select k, v from u order by k'), '1 a|2 b'
call check 'no transaction left open', LITECOMMAND('begin') LITECOMMAND('delete from u'), '0 0'
call check 'in the script''s transaction', LITEEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') LITECA.FAILEDROW, '-1 3'
call check 'held until rolled back', Rows('select count(*) as n from u') LITEROLLBACK(), '2 0'
call check 'the delete and the load undone', Rows('select k, v from u order by k'), '1 a|2 b'
call check 'text into the key', LITEEXECUTE('u', 'ROWS', 'kt.', 'kv.', 'kv.') LITECA.FAILEDROW LITECA.SQLERRM,,
  '-1 1 datatype mismatch'

/* Any statement with placemarkers, once per row: ROWCOUNT is the total of
   rows changed. */
upd.0 = 2; upd.1 = 'TEXT'; upd.2 = 'INTEGER'
parse value 3 'x y z' with nv.0 nv.1 nv.2 nv.3
parse value 3 1 2 9 with nk.0 nk.1 nk.2 nk.3
call check 'update rows', LITEPREPARE('upd', 'update u set v = ? where k <= ?'),
  LITEEXECUTE('upd', 'ROWS', 'upd.', 'nv.', 'nk.') LITECA.ROWCOUNT, '0 0 5'
call check 'updated', Rows('select k, v from u order by k'), '1 z|2 z'

/* Many rows: more than one read of the stems, values longer than what a
   first read makes room for. */
call check 'wide', LITECOMMAND('create table w(i integer, t text)') LITEPREPARE('w', 'insert into w values(?, ?)'), '0 0'
total = 0; length = 0
do i = 1 to 1000
  wi.i = i; wt.i = copies(d2c(65 + i // 26), i // 300)
  total = total + i; length = length + i // 300
end
wi.0 = 1000; wt.0 = 1000
wtypes.0 = 2; wtypes.1 = 'INTEGER'; wtypes.2 = 'TEXT'
call check 'wide load', LITEEXECUTE('w', 'rows', 'wtypes.', 'wi.', 'wt.') LITECA.ROWCOUNT, '0 1000'
call check 'wide stored', Rows('select count(*) as n, sum(i) as s, sum(length(t)) as l from w'),,
  1000 total length
call check 'wide rows', Rows('select t from w where i in (1, 299, 300, 301, 1000) order by i'),,
  'B|' || copies('N', 299) || '||P|' || copies('M', 100)

/* Files, as FILE: datatypes read them, one per row. */
call charout 'f1.bin', 'one' || '00'x; call charout 'f1.bin'
call charout 'f2.bin', 'two'; call charout 'f2.bin'
ft.0 = 2; ft.1 = 'INTEGER'; ft.2 = 'FILE:BLOB'
parse value 2 1 2 with fi.0 fi.1 fi.2
parse value 2 'f1.bin f2.bin' with fn.0 fn.1 fn.2
call check 'files', LITEEXECUTE('w', 'ROWS', 'ft.', 'fi.', 'fn.'), 0
call check 'files stored', Rows('select hex(t) as t from w where typeof(t) = ''blob'' order by i'), '6F6E6500|74776F'
fn.2 = 'nosuch.bin'
call check 'a missing file', LITEEXECUTE('w', 'ROWS', 'ft.', 'fi.', 'fn.') LITECA.FAILEDROW LITECA.INTCODE, '-86 2 -86'

/* Named placemarkers: the first stem holds the names. */
call check 'named form', LITEVARIABLE('STANDARDPLACEMARKERS', 0) LITEPREPARE('nm', 'insert into w values(:i, :t)'), '0 0'
parse value 2 ':t :i' with names.0 names.1 names.2
parse value 2 'named1 named2' with nt.0 nt.1 nt.2
parse value 2 5001 5002 with ni.0 ni.1 ni.2
call check 'named load', LITEEXECUTE('nm', 'ROWS', 'names.', 'nt.', 'ni.'), 0
call check 'named stored', Rows('select i, t from w where i > 5000 order by i'), '5001 named1|5002 named2'
call check 'positional again', LITEVARIABLE('STANDARDPLACEMARKERS', 1), 0

/* The counts and the arguments of the form. */
call check 'first stem count differs', LITEEXECUTE('u', 'ROWS', 'upd.', 'nv.'), -88
call check 'column counts differ', LITEEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'nv.'), -88
call check 'differ text', LITECA.INTERRM, 'DABREL-88: array index counts not equal'
call check 'no count', LITEEXECUTE('u', 'ROWS', 'kt.', 'nosuch.', 'kv.') LITECA.INTERRM,,
  '-10 DABREL-10: rexx variable not found'
gap.0 = 3; gap.1 = 11; gap.3 = 13
parse value 3 'p q r' with gv.0 gv.1 gv.2 gv.3
call check 'a missing element', LITEEXECUTE('u', 'ROWS', 'kt.', 'gap.', 'gv.') LITECA.FAILEDROW,
  LITECA.INTERRM, '-10 2 DABREL-10: rexx variable "GAP.2" not found'
call check 'the row before it kept', Rows('select v from u where k = 11'), 'p'
one.0 = 1; one.1 = 'INTEGER'
call check 'columns and placemarkers', LITEEXECUTE('u', 'ROWS', 'one.', 'kk.') LITECA.INTERRM,,
  '-61 DABREL-61: 1 bind variables passed. 2 expected.'
empty.0 = 0
call check 'no rows', LITEEXECUTE('u', 'ROWS', 'kt.', 'empty.', 'empty.') LITECA.ROWCOUNT, '0 0'
call check 'not a stem', Call40("LITEEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv')"), 'SYNTAX 40'
call check 'no stems', Call40("LITEEXECUTE('u', 'ROWS')"), 'SYNTAX 40'
call check 'single-row form still', LITEEXECUTE('u', 'INTEGER', 77, 'TEXT', 'rows'), 0
call check 'ROWS is no datatype elsewhere', LITEPREPARE('q', 'select ? as a') LITEOPEN('q', 'ROWS', 'kt.'), '0 -64'
call check 'disconnect', LITEDISCONNECT(), 0
exit 0

/* Every row of a query: its named columns joined by ' ', the rows by '|'. */
Rows: procedure expose LITECA.
  parse arg query
  if LITECOMMAND('RS', query) \== 0 then return 'failed:' LITECA.SQLERRM LITECA.INTERRM
  cols = ''
  parse var query 'select' list 'from'
  do while list \= ''
    parse var list item ',' list
    cols = cols word(item, words(item))
  end
  line = ''
  do r = 1 to value('RS.'word(cols, 1)'.0')
    one = ''
    do idx = 1 to words(cols)
      one = one value('RS.'word(cols, idx)'.'r)
    end
    line = line'|'strip(one, 'l')
  end
  return substr(line, 2)
