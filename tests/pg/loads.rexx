/* Many rows from stems in one PGEXECUTE (the ROWS form): COPY for a plain
   INSERT of placemarkers, the pipeline for anything else and from the first
   value a copy cannot carry; either way the stored values are those a row at
   a time stores, awkward bytes arrive whole, and a failing row is named and
   ends the load with the rows before it kept as the transaction says. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call check 'connect', PGCONNECT('c', user, password, db) PGVARIABLE('AUTOCOMMIT', 1), '0 0'

/* One column per datatype class, each row once through the single-row form
   into ONE, and through ROWS into MANY (by COPY) and into VIA (a statement
   that is no plain INSERT: the pipeline); the three must hold the same. */
cols = 'INTEGER FLOAT NUMERIC BOOLEAN BYTEA TEXT DATE UNKNOWN'
shape = '(i integer, f double precision, n numeric, b boolean, x bytea, t text, d date, u text)'
call check 'tables', PGCOMMAND('create table one' shape) PGCOMMAND('create table many' shape),
  PGCOMMAND('create table via' shape), '0 0 0'
marks = '$1, $2, $3, $4, $5, $6, $7, $8'
call check 'prepare', PGPREPARE('one', 'insert into one values('marks')') PGPREPARE('many', 'insert into many values('marks')'),
  PGPREPARE('via', 'insert into via select' marks), '0 0 0'
rows = '42|1.5|7|1|ab|hello|2024-01-02|x' ||,
  '#-2147483648|-2.5e-10|123456789012345678901234567890.5|0|a' || '00'x || 'b|0042|1999-12-31|' || 'c3bc'x ||,
  '#+3|1e3|-0.000|1|\N|tab' || '09'x || 'and' || '0a'x || 'line|2024-02-29|\.' ||,
  '#||||||||' ||,
  '#7|.5|5.|0|' || copies('xy', 5000) || '|' || copies('long text \\ ', 1000) || '|2000-01-01|"q" ''s'''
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
  interpret 'call check "one row" n, PGEXECUTE("one"' args '), 0'
end
do c = 1 to words(cols)
  v.c.0 = n
end
call check 'traced', PGVARIABLE('DEBUGFILE', 'trace.txt') PGVARIABLE('DEBUG', 4), '0 0'
call check 'copied', PGEXECUTE('many', 'ROWS', 'types.', 'v.1.', 'v.2.', 'v.3.', 'v.4.', 'v.5.', 'v.6.', 'v.7.', 'v.8.'),
  PGCA.ROWCOUNT PGCA.FAILEDROW, '0' n 0
call check 'piped', PGEXECUTE('via', 'ROWS', 'types.', 'v.1.', 'v.2.', 'v.3.', 'v.4.', 'v.5.', 'v.6.', 'v.7.', 'v.8.'),
  PGCA.ROWCOUNT PGCA.FAILEDROW, '0' n 0
call check 'untraced', PGVARIABLE('DEBUG', 0) PGVARIABLE('DEBUGFILE', 'stderr'), '0 0'
call check 'the paths taken', Paths(), 'CopyRows PipelineRows'
dump = "select concat_ws('|', quote_nullable(i), quote_nullable(f), quote_nullable(n), quote_nullable(b)," ,
  "encode(x, 'hex'), quote_nullable(t), quote_nullable(d), quote_nullable(u)) as d from"
call check 'copied as stored one at a time', Rows(dump 'many order by i nulls last'), Rows(dump 'one order by i nulls last')
call check 'piped as stored one at a time', Rows(dump 'via order by i nulls last'), Rows(dump 'one order by i nulls last')

/* Bytes that the copy's escapes could garble, an empty value kept apart
   from NULL; a NUL byte in text fails its row as it does alone. */
call check 'nullstringin', PGVARIABLE('NULLSTRINGIN', 'NULL'), 0
awkward = 'a' || '09'x || 'b|line' || '0a'x || 'feed|cr' || '0d0a'x || '|back\slash|\N|\.|\\|' ||,
  "it's ""quoted""||" || 'e697a5e69cac'x || '| lead and trail |NULL|end'
call check 'escapes table', PGCOMMAND('create table esc(k integer, t text, b bytea)'), 0
k = 0
do while awkward \== ''
  parse var awkward one '|' awkward
  k = k + 1
  esk.k = k; est.k = one; esb.k = one || '00'x
end
esk.0 = k; est.0 = k; esb.0 = k
et.0 = 3; et.1 = 'INTEGER'; et.2 = 'TEXT'; et.3 = 'BYTEA'
call check 'escapes load', PGPREPARE('esc', 'insert into esc (k, t, b) values ($1, $2, $3)'),
  PGEXECUTE('esc', 'ROWS', 'et.', 'esk.', 'est.', 'esb.'), '0 0'
stored = Rows("select concat_ws(' ', k, encode(convert_to(t, 'UTF8'), 'hex'), encode(b, 'hex'), t is null) as d" ,
  "from esc order by k")
expected = ''
do i = 1 to k
  hex = c2x(est.i)
  if est.i == 'NULL' then hex = ''
  expected = expected'|'i translate(hex, 'abcdef', 'ABCDEF') translate(c2x(esb.i), 'abcdef', 'ABCDEF'),
    word('f t', 1 + (est.i == 'NULL'))
end
call check 'escapes stored', space(stored), space(substr(expected, 2))
esk.0 = 2; est.0 = 2; esb.0 = 2; esk.1 = 100; esk.2 = 101; est.2 = 'a' || '00'x || 'b'
call check 'a NUL byte in text', PGEXECUTE('esc', 'ROWS', 'et.', 'esk.', 'est.', 'esb.') PGCA.FAILEDROW PGCA.SQLSTATE,,
  '-1 2 22021'
call check 'the row before it kept', Rows('select count(*) as d from esc where k = 100'), 1
call check 'nullstringin back', PGVARIABLE('NULLSTRINGIN', ''), 0

/* A failing row: in the load's own transaction (AUTOCOMMIT 1) the rows
   before it are committed; in the script's (AUTOCOMMIT 0) the transaction
   has failed, as after any failure, and a rollback undoes them. The copy
   meets the failure, and the rows go again one at a time to find it. */
call check 'keys', PGCOMMAND('create table u(k integer primary key, v text)'), 0
call check 'prepare keys', PGPREPARE('u', 'insert into u values ($1, $2)'), 0
kt.0 = 2; kt.1 = 'INTEGER'; kt.2 = 'TEXT'
parse value 5 1 2 2 3 4 with kk.0 kk.1 kk.2 kk.3 kk.4 kk.5
parse value 5 'a b c d e' with kv.0 kv.1 kv.2 kv.3 kv.4 kv.5
call check 'row 3 fails', PGEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') PGCA.FAILEDROW PGCA.SQLSTATE, '-1 3 23505'
call check 'rows before kept', Rows("select string_agg(k || v, ',' order by k) as d from u"), '1a,2b'
call check 'no transaction left', Rows('select count(*) as d from u') PGROLLBACK(), '2 0'
call check 'in the script''s transaction', PGVARIABLE('AUTOCOMMIT', 0) PGCOMMAND('delete from u'), '0 0'
call check 'fails there', PGEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') PGCA.FAILEDROW, '-1 3'
call check 'the transaction failed', PGCOMMIT() PGCA.SQLSTATE, '-1 25P02'
call check 'rolled back', PGROLLBACK() Rows("select string_agg(k || v, ',' order by k) as d from u"), '0 1a,2b'
call check 'text into the key', PGEXECUTE('u', 'ROWS', 'kt.', 'kv.', 'kv.') PGCA.FAILEDROW, '-1 1'
call check 'after the failed one', PGROLLBACK() PGVARIABLE('AUTOCOMMIT', 1), '0 0'

/* Text values go untyped, and as text where the statement gives them no
   type (an argument of json_build_object), through the pipeline too. */
call check 'objects', PGCOMMAND('create table js(o jsonb, at timestamptz)'),
  PGPREPARE('js', "insert into js select json_build_object('k', $1), $2"), '0 0'
jt.0 = 2; jt.1 = 'TEXT'; jt.2 = 'TEXT'
parse value 2 'a b' with jk.0 jk.1 jk.2
parse value 2 '2024-01-01 2024-01-02' with ja.0 ja.1 ja.2
call check 'untyped rows', PGEXECUTE('js', 'ROWS', 'jt.', 'jk.', 'ja.'),
  Rows("select string_agg((o->>'k') || to_char(at, 'DD'), ',' order by at) as d from js"), '0 a01,b02'

/* A value the copy cannot carry as its parameter reads (a float into a
   numeric column): the rows from it on go through the pipeline. */
call check 'mixed', PGCOMMAND('create table m(k integer, n numeric)') PGPREPARE('m', 'insert into m values ($1, $2)'),,
  '0 0'
mt.0 = 2; mt.1 = 'INTEGER'; mt.2 = 'NUMERIC'
parse value 3 1 2 3 with mk.0 mk.1 mk.2 mk.3
parse value 3 '1.25 0.1234567890123456789 7' with mn.0 mn.1 mn.2 mn.3
call check 'mixed load', PGEXECUTE('m', 'ROWS', 'mt.', 'mk.', 'mn.') PGCA.ROWCOUNT, '0 3'
mt.2 = 'FLOAT'
mk.1 = 4; mk.2 = 5; mk.3 = 6
call check 'floats', PGVARIABLE('DEBUGFILE', 'trace2.txt') PGVARIABLE('DEBUG', 4),
  PGEXECUTE('m', 'ROWS', 'mt.', 'mk.', 'mn.') PGVARIABLE('DEBUG', 0) PGVARIABLE('DEBUGFILE', 'stderr'), '0 0 0 0 0'
call check 'floats take the pipeline', Paths('trace2.txt'), 'PipelineRows'
call check 'mixed stored', Rows("select string_agg(k || '=' || n, ' ' order by k) as d from m"),,
  '1=1.25 2=0.1234567890123456789 3=7 4=1.25 5=0.123456789012346 6=7'

/* Any statement with placemarkers, once per row: ROWCOUNT is the total. */
upd.0 = 2; upd.1 = 'TEXT'; upd.2 = 'INTEGER'
parse value 3 'x y z' with nv.0 nv.1 nv.2 nv.3
parse value 3 1 2 9 with nk.0 nk.1 nk.2 nk.3
call check 'update rows', PGPREPARE('upd', 'update u set v = $1 where k <= $2'),
  PGEXECUTE('upd', 'ROWS', 'upd.', 'nv.', 'nk.') PGCA.ROWCOUNT, '0 0 5'

/* Many rows, more than one batch of the pipeline and of the copy. */
call check 'wide', PGCOMMAND('create table w(i integer, t text)') PGPREPARE('w', 'insert into w values ($1, $2)'),
  PGPREPARE('w2', 'insert into w select $1, $2'), '0 0 0'
total = 0; length = 0
do i = 1 to 2500
  wi.i = i; wt.i = copies(d2c(65 + i // 26), i // 300)
  total = total + i; length = length + i // 300
end
wi.0 = 2500; wt.0 = 2500
wtypes.0 = 2; wtypes.1 = 'INTEGER'; wtypes.2 = 'TEXT'
call check 'wide loads', PGEXECUTE('w', 'rows', 'wtypes.', 'wi.', 'wt.') PGCA.ROWCOUNT,
  PGEXECUTE('w2', 'rows', 'wtypes.', 'wi.', 'wt.') PGCA.ROWCOUNT, '0 2500 0 2500'
call check 'wide stored', Rows("select count(*) || ' ' || sum(i) || ' ' || sum(length(t)) as d from w"),,
  5000 (2 * total) (2 * length)

/* The counts and arguments of the form. */
call check 'column counts differ', PGEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'nv.'), -88
call check 'datatype count differs', PGEXECUTE('u', 'ROWS', 'upd.', 'nv.', 'nk.', 'nk.') PGCA.INTERRM,,
  '-88 DABREL-88: array index counts not equal'
one.0 = 1; one.1 = 'INTEGER'
call check 'fewer columns', PGEXECUTE('u', 'ROWS', 'one.', 'kk.') PGCA.INTERRM,,
  '-61 DABREL-61: 1 bind variables passed. 2 expected.'
call check 'named form', PGVARIABLE('STANDARDPLACEMARKERS', 0) PGEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.'),
  PGVARIABLE('STANDARDPLACEMARKERS', 1), '0 -66 0'
call check 'not a stem', Call40("PGEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv')"), 'SYNTAX 40'
call check 'a table that is not there', PGPREPARE('gone', 'insert into gone values ($1, $2)'),
  PGEXECUTE('gone', 'ROWS', 'kt.', 'kk.', 'kv.') PGCA.FAILEDROW PGCA.SQLSTATE, '0 -1 1 42P01'
call check 'disconnect', PGDISCONNECT(), 0
exit 0

/* Every row of a query's column D, joined by '|'. */
Rows: procedure expose PGCA.
  parse arg query
  if PGCOMMAND('RS', query) \== 0 then return 'failed:' PGCA.SQLERRM PGCA.INTERRM
  line = ''
  do r = 1 to rs.d.0
    line = line'|'rs.d.r
  end
  return substr(line, 2)

/* The load paths a trace file shows, in order, each once. */
Paths: procedure
  parse arg file
  if file == '' then file = 'trace.txt'
  seen = ''
  do while lines(file) > 0
    line = linein(file)
    do w = 1 to 2
      path = word('CopyRows PipelineRows', w)
      if pos('Call' path, line) > 0 & wordpos(path, seen) = 0 then seen = seen path
    end
  end
  call stream file, 'c', 'close'
  return strip(seen)
