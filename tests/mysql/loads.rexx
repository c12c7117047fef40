/* Many rows from stems in one SQLEXECUTE (the ROWS form): LOAD DATA LOCAL
   INFILE from the package's own data for a plain INSERT, multi-row
   statements or a row at a time otherwise; either way the stored values are
   those a row at a time stores, awkward bytes arrive whole, what LOAD DATA
   would only warn about fails as an INSERT fails, and a failing row is named
   and ends the load with the rows before it kept as the transaction says. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call check 'connect', SQLCONNECT('c', user, password, db), 0

/* One column per datatype class, each row once through the single-row form
   into ONE, and through ROWS into MANY (LOAD DATA), VIA (an INSERT with an
   expression: multi-row statements) and MY (a MyISAM table: a row at a time). */
cols = 'INTEGER DOUBLE DECIMAL BLOB TEXT DATE VARCHAR BIGINT'
shape = '(i int, f double, n decimal(40,10), x blob, t text, d date, v varchar(20), b bigint)'
call check 'tables', SQLCOMMAND('create table one' shape) SQLCOMMAND('create table many' shape),
  SQLCOMMAND('create table via' shape) SQLCOMMAND('create table my' shape 'engine=MyISAM'), '0 0 0 0'
marks = '?, ?, ?, ?, ?, ?, ?, ?'
call check 'prepare', SQLPREPARE('one', 'insert into one values('marks')') SQLPREPARE('many', 'insert into many values('marks')'),
  SQLPREPARE('via', 'insert into via values(?, ?, ?, ?, ?, ?, concat(?, ''''), ?)'),
  SQLPREPARE('my', 'insert into my values('marks')'), '0 0 0 0'
rows = '42|1.5|7|ab|hello|2024-01-02|x|5' ||,
  '#-2147483648|-2.5e-10|123456789012345678901234567890.5|a' || '00ff'x || 'b|0042|1999-12-31|' || 'c3bc'x || '|255' ||,
  '#+3|1e3|-0.000|\N|tab' || '09'x || 'and' || '0a'x || 'line|2024-02-29|\.|+1' ||,
  '#||||||||' ||,
  '#007|.5|1.5e3|' || copies('xy', 5000) || '|' || copies('long text \\ ', 1000) || '|2000-01-01|"q" ''s''|7'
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
  interpret 'call check "one row" n, SQLEXECUTE("one"' args '), 0'
end
do c = 1 to words(cols)
  v.c.0 = n
end
all = "'types.', 'v.1.', 'v.2.', 'v.3.', 'v.4.', 'v.5.', 'v.6.', 'v.7.', 'v.8.'"
call check 'traced', SQLVARIABLE('DEBUGFILE', 'trace.txt') SQLVARIABLE('DEBUG', 4), '0 0'
interpret "call check 'loaded', SQLEXECUTE('many', 'ROWS'," all") SQLCA.ROWCOUNT SQLCA.FAILEDROW, '0' n 0"
interpret "call check 'multi-row', SQLEXECUTE('via', 'ROWS'," all") SQLCA.ROWCOUNT SQLCA.FAILEDROW, '0' n 0"
interpret "call check 'row at a time', SQLEXECUTE('my', 'ROWS'," all") SQLCA.ROWCOUNT SQLCA.FAILEDROW, '0' n 0"
call check 'untraced', SQLVARIABLE('DEBUG', 0) SQLVARIABLE('DEBUGFILE', 'stderr'), '0 0'
call check 'the paths taken', Paths(), 'LoadRows'
dump = "select concat_ws('|', quote(i), quote(f), quote(n), hex(x), quote(t), quote(d), quote(v), quote(b)) as d from"
call check 'loaded as stored one at a time', Rows(dump 'many order by i'), Rows(dump 'one order by i')
call check 'multi-row as stored one at a time', Rows(dump 'via order by i'), Rows(dump 'one order by i')
call check 'one at a time as stored', Rows(dump 'my order by i'), Rows(dump 'one order by i')

/* Bytes that the format's escapes could garble, an empty value apart from NULL. */
call check 'nullstringin', SQLVARIABLE('NULLSTRINGIN', 'NULL'), 0
awkward = 'a' || '09'x || 'b|line' || '0a'x || 'feed|cr' || '0d0a'x || '|back\slash|\N|\.|\\|\0|' ||,
  "it's ""quoted""||" || 'e697a5e69cac'x || '| lead and trail |NULL|end\'
call check 'escapes table', SQLCOMMAND('create table esc(k int, t text character set utf8mb4, b blob)'), 0
k = 0
do while awkward \== ''
  parse var awkward one '|' awkward
  k = k + 1
  esk.k = k; est.k = one; esb.k = one || '00'x || '5c'x
end
esk.0 = k; est.0 = k; esb.0 = k
et.0 = 3; et.1 = 'INT'; et.2 = 'TEXT'; et.3 = 'BLOB'
call check 'escapes load', SQLPREPARE('esc', 'insert into esc (k, t, b) values (?, ?, ?)'),
  SQLEXECUTE('esc', 'ROWS', 'et.', 'esk.', 'est.', 'esb.'), '0 0'
stored = Rows("select concat_ws(' ', k, hex(t), hex(b), t is null) as d from esc order by k")
expected = ''
do i = 1 to k
  hex = c2x(est.i)
  if est.i == 'NULL' then hex = ''
  expected = expected'|'i hex c2x(esb.i) (est.i == 'NULL')
end
call check 'escapes stored', space(stored), space(substr(expected, 2))
call check 'nullstringin back', SQLVARIABLE('NULLSTRINGIN', ''), 0

/* A failing row: -1, its number, the server's error. LOAD DATA would skip
   the duplicate with a warning; the load fails as the INSERT does. With
   AUTOCOMMIT 0 the rows before it wait in the transaction, with AUTOCOMMIT 1
   they are committed. */
call check 'keys', SQLCOMMAND('create table u(k int primary key, v varchar(3) not null)'), 0
call check 'prepare keys', SQLPREPARE('u', 'insert into u values (?, ?)'), 0
kt.0 = 2; kt.1 = 'INT'; kt.2 = 'VARCHAR'
parse value 5 1 2 2 3 4 with kk.0 kk.1 kk.2 kk.3 kk.4 kk.5
parse value 5 'a b c d e' with kv.0 kv.1 kv.2 kv.3 kv.4 kv.5
call check 'row 3 fails', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW SQLCA.NATIVECODE, '-1 3 1062'
call check 'rows before it wait', Rows("select group_concat(k, v order by k) as d from u"), '1a,2b'
call check 'rolled back', SQLROLLBACK() Rows("select count(*) as d from u"), '0 0'
kv.4 = 'long'
kk.3 = 3; kk.4 = 4; kk.5 = 5
call check 'too long for the column', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW SQLCA.NATIVECODE,,
  '-1 4 1406'
call check 'no warnings instead', Rows("select count(*) as d from u"), 3
call check 'autocommit', SQLROLLBACK() SQLVARIABLE('AUTOCOMMIT', 1), '0 0'
kv.4 = 'd'; kk.4 = 1
call check 'committed before the failure', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW SQLROLLBACK(),,
  '-1 4 0'
call check 'kept', Rows("select group_concat(k, v order by k) as d from u"), '1a,2b,3c'
call check 'autocommit off', SQLVARIABLE('AUTOCOMMIT', 0) SQLCOMMAND('delete from u') SQLCOMMIT(), '0 0 0'

/* A value LOAD DATA cannot carry as its literal (bytes into a text column):
   the rows from it on go the general way. */
call check 'mixed', SQLPREPARE('m', 'insert into u values (?, ?)'), 0
mt.0 = 2; mt.1 = 'INT'; mt.2 = 'BLOB'
parse value 3 1 2 3 with mk.0 mk.1 mk.2 mk.3
parse value 3 'p q r' with mv.0 mv.1 mv.2 mv.3
call check 'mixed load', SQLEXECUTE('m', 'ROWS', 'mt.', 'mk.', 'mv.') SQLCA.ROWCOUNT, '0 3'
call check 'mixed stored', Rows("select group_concat(k, v order by k) as d from u"), '1p,2q,3r'

/* Many rows: several reads of the handler, several multi-row statements. */
call check 'wide', SQLCOMMAND('create table w(i int, t text)') SQLPREPARE('w', 'insert into w values (?, ?)'),
  SQLPREPARE('w2', 'insert into w values (?, concat(?))'), '0 0 0'
total = 0; length = 0
do i = 1 to 3000
  wi.i = i; wt.i = copies(d2c(65 + i // 26), i // 300)
  total = total + i; length = length + i // 300
end
wi.0 = 3000; wt.0 = 3000
wtypes.0 = 2; wtypes.1 = 'INT'; wtypes.2 = 'TEXT'
call check 'wide loads', SQLEXECUTE('w', 'rows', 'wtypes.', 'wi.', 'wt.') SQLCA.ROWCOUNT,
  SQLEXECUTE('w2', 'rows', 'wtypes.', 'wi.', 'wt.') SQLCA.ROWCOUNT, '0 3000 0 3000'
call check 'wide stored', Rows("select concat_ws(' ', count(*), sum(i), sum(length(t))) as d from w"),,
  6000 (2 * total) (2 * length)

/* The counts and arguments of the form. */
call check 'column counts differ', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'mv.', 'mv.'), -88
one.0 = 1; one.1 = 'INT'
call check 'fewer columns', SQLEXECUTE('u', 'ROWS', 'one.', 'kk.') SQLCA.INTERRM,,
  '-61 DABREL-61: 1 bind variables passed. 2 expected.'
call check 'named form', SQLVARIABLE('STANDARDPLACEMARKERS', 0) SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.'),
  SQLVARIABLE('STANDARDPLACEMARKERS', 1), '0 -66 0'
call check 'not a stem', Call40("SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv')"), 'SYNTAX 40'
call check 'a table that is not there', SQLPREPARE('gone', 'insert into gone values (?, ?)'),
  SQLEXECUTE('gone', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW SQLCA.NATIVECODE, '0 -1 1 1146'
call check 'disconnect', SQLDISCONNECT(), 0
exit 0

/* Every row of a query's column D, joined by '|'. */
Rows: procedure expose SQLCA.
  parse arg query
  if SQLCOMMAND('RS', query) \== 0 then return 'failed:' SQLCA.SQLERRM SQLCA.INTERRM
  line = ''
  do r = 1 to rs.d.0
    line = line'|'rs.d.r
  end
  return substr(line, 2)

/* The load paths a trace file shows, each once. */
Paths: procedure
  file = 'trace.txt'
  seen = ''
  do while lines(file) > 0
    line = linein(file)
    if pos('Call LoadRows', line) > 0 & wordpos('LoadRows', seen) = 0 then seen = seen 'LoadRows'
  end
  call stream file, 'c', 'close'
  return strip(seen)
