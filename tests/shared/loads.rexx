/* Many rows from stems in one EXECUTE (the ROWS form), each engine's fastest
   way: SQLite a row at a time; MySQL LOAD DATA LOCAL INFILE from the
   package's own data for a plain INSERT, multi-row statements or a row at a
   time otherwise; PostgreSQL COPY for a plain INSERT of placemarkers, the
   pipeline for anything else and from the first value a copy cannot carry.
   Either way the stored values are those a row at a time stores, awkward
   bytes arrive whole, a failing row is named and ends the load with the rows
   before it kept as the transaction says, and the form's counts and
   arguments are checked. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
call check 'connect', TestConnect('c'), 0
/* PostgreSQL's loads run in a transaction of their own under AUTOCOMMIT 1. */
if backend = 'pg' then call check 'autocommit', SQLVARIABLE('AUTOCOMMIT', 1), 0

/* One column per datatype class; each row once through the single-row form
   into ONE, and all rows through ROWS into each of the other tables, which
   must hold the same values of the same types: in MySQL MANY (LOAD DATA),
   VIA (an INSERT with an expression: multi-row statements) and MY (a MyISAM
   table: a row at a time); in PostgreSQL MANY (by COPY) and VIA (a statement
   that is no plain INSERT: the pipeline). */
select
  when backend = 'sqlite' then do
    cols = 'INTEGER FLOAT NUMERIC BOOLEAN BLOB TEXT'
    shape = '(i, f, n, b, x, t)'
    rows = '42|1.5|7|1|ab|hello' ||,
      '#-9223372036854775808|-2.5e-10|7.25|0|a' || '00'x || 'b|0042' ||,
      '#1.0|x|1e3|true||' ||,
      '#12abc|.5|abc|2|\N|' || 'c3bc'x || 'ber ' || 'e29c93'x ||,
      '#|||||' ||,
      '#9223372036854775808|1e400|-0| 1|' || copies('xy', 5000) || '|' || copies('long text ', 1000)
    target.0 = 1; target.1 = 'many'; label.1 = 'loaded'
    dump = "select quote(i) || typeof(i) || quote(f) || typeof(f) || quote(n) || typeof(n) || quote(b) ||" ,
      "typeof(b) || quote(x) || typeof(x) || quote(t) || typeof(t) as d from"
    order = 'order by rowid'
    paths = ''
  end
  when backend = 'mysql' then do
    cols = 'INTEGER DOUBLE DECIMAL BLOB TEXT DATE VARCHAR BIGINT'
    shape = '(i int, f double, n decimal(40,10), x blob, t text, d date, v varchar(20), b bigint)'
    rows = '42|1.5|7|ab|hello|2024-01-02|x|5' ||,
      '#-2147483648|-2.5e-10|123456789012345678901234567890.5|a' || '00ff'x || 'b|0042|1999-12-31|' || 'c3bc'x ||,
        '|255' ||,
      '#+3|1e3|-0.000|\N|tab' || '09'x || 'and' || '0a'x || 'line|2024-02-29|\.|+1' ||,
      '#||||||||' ||,
      '#007|.5|1.5e3|' || copies('xy', 5000) || '|' || copies('long text \\ ', 1000) || '|2000-01-01|"q" ''s''|7'
    target.0 = 3; target.1 = 'many'; target.2 = 'via'; target.3 = 'my'
    label.1 = 'loaded'; label.2 = 'multi-row'; label.3 = 'row at a time'
    insert.2 = 'insert into via values(?, ?, ?, ?, ?, ?, concat(?, ''''), ?)'
    suffix.3 = ' engine=MyISAM'
    dump = "select concat_ws('|', quote(i), quote(f), quote(n), hex(x), quote(t), quote(d), quote(v), quote(b))" ,
      "as d from"
    order = 'order by i'
    paths = 'LoadRows'
  end
  when backend = 'pg' then do
    cols = 'INTEGER FLOAT NUMERIC BOOLEAN BYTEA TEXT DATE UNKNOWN'
    shape = '(i integer, f double precision, n numeric, b boolean, x bytea, t text, d date, u text)'
    rows = '42|1.5|7|1|ab|hello|2024-01-02|x' ||,
      '#-2147483648|-2.5e-10|123456789012345678901234567890.5|0|a' || '00'x || 'b|0042|1999-12-31|' || 'c3bc'x ||,
      '#+3|1e3|-0.000|1|\N|tab' || '09'x || 'and' || '0a'x || 'line|2024-02-29|\.' ||,
      '#||||||||' ||,
      '#7|.5|5.|0|' || copies('xy', 5000) || '|' || copies('long text \\ ', 1000) || '|2000-01-01|"q" ''s'''
    target.0 = 2; target.1 = 'many'; target.2 = 'via'
    label.1 = 'copied'; label.2 = 'piped'
    insert.2 = 'insert into via select $1, $2, $3, $4, $5, $6, $7, $8'
    dump = "select concat_ws('|', quote_nullable(i), quote_nullable(f), quote_nullable(n), quote_nullable(b)," ,
      "encode(x, 'hex'), quote_nullable(t), quote_nullable(d), quote_nullable(u)) as d from"
    order = 'order by i nulls last'
    paths = 'CopyRows PipelineRows'
  end
end
marks = Marked(strip(copies('?, ', words(cols)), 't', ' '))
marks = left(marks, length(marks) - 1)
created = SQLCOMMAND('create table one' shape)
prepared = SQLPREPARE('one', 'insert into one values('marks')')
do i = 1 to target.0
  table = target.i
  if symbol('suffix.i') \== 'VAR' then suffix.i = ''
  if symbol('insert.i') \== 'VAR' then insert.i = 'insert into' table 'values('marks')'
  created = created SQLCOMMAND('create table' table shape || suffix.i)
  prepared = prepared SQLPREPARE(table, insert.i)
end
call check 'tables', created, strip(copies('0 ', target.0 + 1))
call check 'prepare', prepared, strip(copies('0 ', target.0 + 1))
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
stems = "'types.'"
do c = 1 to words(cols)
  v.c.0 = n
  stems = stems", 'v."c".'"
end
if paths \= '' then call check 'traced', SQLVARIABLE('DEBUGFILE', 'trace.txt') SQLVARIABLE('DEBUG', 4), '0 0'
do i = 1 to target.0
  interpret "call check label.i, SQLEXECUTE(target.i, 'ROWS'," stems") SQLCA.ROWCOUNT SQLCA.FAILEDROW, '0' n 0"
end
if paths \= '' then do
  call check 'untraced', SQLVARIABLE('DEBUG', 0) SQLVARIABLE('DEBUGFILE', 'stderr'), '0 0'
  call check 'the paths taken', Paths('trace.txt'), paths
end
do i = 1 to target.0
  call check label.i 'as stored one at a time', Rows(dump target.i order), Rows(dump 'one' order)
end
if backend = 'sqlite' then
  call check 'of the kinds', Rows('select typeof(i) || typeof(x) || typeof(t) as d from many order by rowid'),,
    'integerblobtext|integerblobtext|textnullnull|textblobtext|nullnullnull|textblobtext'

/* Bytes that a format with escapes could garble (text, and bytes with a NUL
   and a backslash after them), an empty value kept apart from NULL. */
call check 'nullstringin', SQLVARIABLE('NULLSTRINGIN', 'NULL'), 0
awkward = 'a' || '09'x || 'b|line' || '0a'x || 'feed|cr' || '0d0a'x || '|back\slash|\N|\.|\\|\0|' ||,
  "it's ""quoted""||" || 'e697a5e69cac'x || '| lead and trail |NULL|end\'
/* A NUL byte in text: SQLite and MySQL store it; PostgreSQL refuses it (below). */
if backend \= 'pg' then awkward = awkward'|' || '00'x || 'nul' || '00'x
call check 'escapes table', SQLCOMMAND('create table esc (k integer, t text' Per('mysql', 'character set utf8mb4', '*', ''),
  || ', b' Per('pg', 'bytea', '*', 'blob')')'), 0
k = 0
do while awkward \== ''
  parse var awkward one '|' awkward
  k = k + 1
  esk.k = k; est.k = one; esb.k = one || '00'x || '5c'x
  if one == 'NULL' then esb.k = one
end
esk.0 = k; est.0 = k; esb.0 = k
et.0 = 3; et.1 = 'INTEGER'; et.2 = 'TEXT'; et.3 = Per('pg', 'BYTEA', '*', 'BLOB')
call check 'escapes load', SQLPREPARE('esc', Marked('insert into esc (k, t, b) values (?, ?, ?)')),
  SQLEXECUTE('esc', 'ROWS', 'et.', 'esk.', 'est.', 'esb.'), '0 0'
select
  when backend = 'sqlite' then stored = "k || ' ' || hex(t) || ' ' || hex(b) || ' ' || (t is null) || ' ' ||" ,
    "(b is null)"
  when backend = 'mysql' then stored = "concat_ws(' ', k, hex(t), hex(b), t is null, b is null)"
  when backend = 'pg' then stored = "k || ' ' || upper(coalesce(encode(convert_to(t, 'UTF8'), 'hex'), '')) ||" ,
    "' ' || upper(coalesce(encode(b, 'hex'), '')) || ' ' || (t is null)::int || ' ' || (b is null)::int"
end
stored = Rows('select' stored 'as d from esc order by k')
expected = ''
do i = 1 to k
  isNull = est.i == 'NULL'
  if isNull then expected = expected'|'i '  1 1'
  else expected = expected'|'i c2x(est.i) c2x(esb.i) '0 0'
end
call check 'escapes stored', space(stored), space(substr(expected, 2))
if backend = 'pg' then do
  esk.0 = 2; est.0 = 2; esb.0 = 2; esk.1 = 100; esk.2 = 101; est.2 = 'a' || '00'x || 'b'
  call check 'a NUL byte in text', SQLEXECUTE('esc', 'ROWS', 'et.', 'esk.', 'est.', 'esb.') SQLCA.FAILEDROW,
    SQLCA.SQLSTATE, '-1 2 22021'
  call check 'the row before it kept', Rows('select count(*) as d from esc where k = 100'), 1
end
/* PostgreSQL: a text the server reads as no plain INSERT goes by no copy,
   however loosely it could be taken for one: a vertical tab is no white
   space, a -- comment ends at a carriage return, a comment left open is
   refused. Each load fails as its statement does and stores nothing. */
if backend = 'pg' then do
  call check 'odd texts', SQLCOMMAND('create table odd (i integer)'), 0
  ot.0 = 1; ot.1 = 'INTEGER'; ov.0 = 2; ov.1 = 1; ov.2 = 2
  texts = 'vertical tab~insert into odd values' || '0b'x || '($1)',
    || '|carriage return~insert into odd values ($1) -- end' || '0d'x || 'junk',
    || '|open comment~insert into odd values ($1) /* open'
  do while texts \== ''
    parse var texts label '~' text '|' texts
    call check label, SQLPREPARE('odd', text) SQLEXECUTE('odd', 'ROWS', 'ot.', 'ov.') SQLCA.SQLSTATE, '0 -1 42601'
  end
  call check 'none stored', Rows('select count(*) as d from odd'), 0
end
call check 'nullstringin back', SQLVARIABLE('NULLSTRINGIN', ''), 0

/* A failing row: -1, its number, the engine's error. */
call check 'keys', SQLCOMMAND('create table u (k integer primary key, v varchar(3) not null)'), 0
call check 'prepare keys', SQLPREPARE('u', Marked('insert into u values (?, ?)')), 0
kt.0 = 2; kt.1 = Per('mysql', 'INT', '*', 'INTEGER'); kt.2 = Per('mysql', 'VARCHAR', '*', 'TEXT')
parse value 5 1 2 2 3 4 with kk.0 kk.1 kk.2 kk.3 kk.4 kk.5
parse value 5 'a b c d e' with kv.0 kv.1 kv.2 kv.3 kv.4 kv.5
call check 'row 3 fails', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW,
  Per('sqlite', SQLCA.SQLERRM, 'mysql', SQLCA.NATIVECODE, 'pg', SQLCA.SQLSTATE),,
  '-1 3' Per('sqlite', 'UNIQUE constraint failed: u.k', 'mysql', 1062, 'pg', 23505)
/* The rows before it are as that many calls of their own would leave them. */
select
  /* The load's own transaction keeps them; the script's transaction holds
     them until it is rolled back. */
  when backend = 'sqlite' then do
    call check 'rows before kept', Rows("select k || ' ' || v as d from u order by k"), '1 a|2 b'
    call check 'no transaction left open', SQLCOMMAND('begin') SQLCOMMAND('delete from u'), '0 0'
    call check 'in the script''s transaction', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW, '-1 3'
    call check 'held until rolled back', Rows('select count(*) as d from u') SQLROLLBACK(), '2 0'
    call check 'the delete and the load undone', Rows("select k || ' ' || v as d from u order by k"), '1 a|2 b'
    call check 'text into the key', SQLEXECUTE('u', 'ROWS', 'kt.', 'kv.', 'kv.') SQLCA.FAILEDROW SQLCA.SQLERRM,,
      '-1 1 datatype mismatch'
  end
  /* LOAD DATA would skip the duplicate with a warning; the load fails as
     the INSERT does. With AUTOCOMMIT 0 the rows before it wait in the
     transaction, with AUTOCOMMIT 1 they are committed. */
  when backend = 'mysql' then do
    call check 'rows before it wait', Rows("select group_concat(k, v order by k) as d from u"), '1a,2b'
    call check 'rolled back', SQLROLLBACK() Rows("select count(*) as d from u"), '0 0'
    kv.4 = 'long'
    kk.3 = 3; kk.4 = 4; kk.5 = 5
    call check 'too long for the column', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW,
      SQLCA.NATIVECODE, '-1 4 1406'
    call check 'no warnings instead', Rows("select count(*) as d from u"), 3
    call check 'autocommit', SQLROLLBACK() SQLVARIABLE('AUTOCOMMIT', 1), '0 0'
    kv.4 = 'd'; kk.4 = 1
    call check 'committed before the failure', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW,
      SQLROLLBACK(), '-1 4 0'
    call check 'kept', Rows("select group_concat(k, v order by k) as d from u"), '1a,2b,3c'
    call check 'autocommit off', SQLVARIABLE('AUTOCOMMIT', 0) SQLCOMMAND('delete from u') SQLCOMMIT(), '0 0 0'
    /* A value LOAD DATA cannot carry as its literal (bytes into a text
       column): the rows from it on go the general way. */
    call check 'mixed', SQLPREPARE('m', 'insert into u values (?, ?)'), 0
    mt.0 = 2; mt.1 = 'INT'; mt.2 = 'BLOB'
    parse value 3 1 2 3 with mk.0 mk.1 mk.2 mk.3
    parse value 3 'p q r' with mv.0 mv.1 mv.2 mv.3
    call check 'mixed load', SQLEXECUTE('m', 'ROWS', 'mt.', 'mk.', 'mv.') SQLCA.ROWCOUNT, '0 3'
    call check 'mixed stored', Rows("select group_concat(k, v order by k) as d from u"), '1p,2q,3r'
    call check 'back to two rows', SQLCOMMAND('delete from u where k = 3') SQLCOMMIT(), '0 0'
  end
  /* In the load's own transaction (AUTOCOMMIT 1) the rows before it are
     committed; in the script's (AUTOCOMMIT 0) the transaction has failed, as
     after any failure, and a rollback undoes them. The copy meets the
     failure, and the rows go again one at a time to find it. */
  when backend = 'pg' then do
    call check 'rows before kept', Rows("select string_agg(k || v, ',' order by k) as d from u"), '1a,2b'
    call check 'no transaction left', Rows('select count(*) as d from u') SQLROLLBACK(), '2 0'
    call check 'in the script''s transaction', SQLVARIABLE('AUTOCOMMIT', 0) SQLCOMMAND('delete from u'), '0 0'
    call check 'fails there', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW, '-1 3'
    call check 'the transaction failed', SQLCOMMIT() SQLCA.SQLSTATE, '-1 25P02'
    call check 'rolled back', SQLROLLBACK() Rows("select string_agg(k || v, ',' order by k) as d from u"), '0 1a,2b'
    call check 'text into the key', SQLEXECUTE('u', 'ROWS', 'kt.', 'kv.', 'kv.') SQLCA.FAILEDROW, '-1 1'
    call check 'after the failed one', SQLROLLBACK() SQLVARIABLE('AUTOCOMMIT', 1), '0 0'
    /* A text the server refuses (a comment never closed) stores nothing,
       though its values would fit a copy. */
    parse value 2 10 11 2 x y with uck.0 uck.1 uck.2 ucv.0 ucv.1 ucv.2
    call check 'comment never closed', SQLPREPARE('uc', 'insert into u values ($1, $2) /* never closed'),
      SQLEXECUTE('uc', 'ROWS', 'kt.', 'uck.', 'ucv.') SQLCA.FAILEDROW SQLCA.SQLSTATE, '0 -1 1 42601'
    call check 'nothing of it stored', Rows('select count(*) as d from u'), 2
    /* Text values go untyped, and as text where the statement gives them no
       type (an argument of json_build_object), through the pipeline too. */
    call check 'objects', SQLCOMMAND('create table js(o jsonb, at timestamptz)'),
      SQLPREPARE('js', "insert into js select json_build_object('k', $1), $2"), '0 0'
    jt.0 = 2; jt.1 = 'TEXT'; jt.2 = 'TEXT'
    parse value 2 'a b' with jk.0 jk.1 jk.2
    parse value 2 '2024-01-01 2024-01-02' with ja.0 ja.1 ja.2
    call check 'untyped rows', SQLEXECUTE('js', 'ROWS', 'jt.', 'jk.', 'ja.'),
      Rows("select string_agg((o->>'k') || to_char(at, 'DD'), ',' order by at) as d from js"), '0 a01,b02'
    /* A value the copy cannot carry as its parameter reads (a float into a
       numeric column): the rows from it on go through the pipeline. */
    call check 'mixed', SQLCOMMAND('create table m(k integer, n numeric)'),
      SQLPREPARE('m', 'insert into m values ($1, $2)'), '0 0'
    mt.0 = 2; mt.1 = 'INTEGER'; mt.2 = 'NUMERIC'
    parse value 3 1 2 3 with mk.0 mk.1 mk.2 mk.3
    parse value 3 '1.25 0.1234567890123456789 7' with mn.0 mn.1 mn.2 mn.3
    call check 'mixed load', SQLEXECUTE('m', 'ROWS', 'mt.', 'mk.', 'mn.') SQLCA.ROWCOUNT, '0 3'
    mt.2 = 'FLOAT'
    mk.1 = 4; mk.2 = 5; mk.3 = 6
    call check 'floats', SQLVARIABLE('DEBUGFILE', 'trace2.txt') SQLVARIABLE('DEBUG', 4),
      SQLEXECUTE('m', 'ROWS', 'mt.', 'mk.', 'mn.') SQLVARIABLE('DEBUG', 0) SQLVARIABLE('DEBUGFILE', 'stderr'),,
      '0 0 0 0 0'
    call check 'floats take the pipeline', Paths('trace2.txt'), 'PipelineRows'
    call check 'mixed stored', Rows("select string_agg(k || '=' || n, ' ' order by k) as d from m"),,
      '1=1.25 2=0.1234567890123456789 3=7 4=1.25 5=0.123456789012346 6=7'
  end
end

/* Any statement with placemarkers, once per row: ROWCOUNT is the total of
   rows changed. */
upd.0 = 2; upd.1 = 'TEXT'; upd.2 = 'INTEGER'
parse value 3 'x y z' with nv.0 nv.1 nv.2 nv.3
parse value 3 1 2 9 with nk.0 nk.1 nk.2 nk.3
call check 'update rows', SQLPREPARE('upd', Marked('update u set v = ? where k <= ?')),
  SQLEXECUTE('upd', 'ROWS', 'upd.', 'nv.', 'nk.') SQLCA.ROWCOUNT, '0 0 5'
call check 'updated', Rows("select" Per('mysql', "concat(k, ' ', v)", '*', "k || ' ' || v") "as d from u order by k"),,
  '1 z|2 z'

/* Many rows: more than one read of the stems, values longer than what a
   first read makes room for, more than one batch of the pipeline and of the
   copy; in the servers two statements, the second several multi-row
   statements. */
total = 0; length = 0; wide = Per('sqlite', 1000, 'mysql', 3000, 'pg', 2500)
do i = 1 to wide
  wi.i = i; wt.i = copies(d2c(65 + i // 26), i // 300)
  total = total + i; length = length + i // 300
end
wi.0 = wide; wt.0 = wide
wtypes.0 = 2; wtypes.1 = Per('mysql', 'INT', '*', 'INTEGER'); wtypes.2 = 'TEXT'
call check 'wide', SQLCOMMAND('create table w (i integer, t text)') SQLPREPARE('w', Marked('insert into w values (?, ?)')),,
  '0 0'
loads = 1
if backend \= 'sqlite' then do
  loads = 2
  call check 'a second statement', SQLPREPARE('w2', Per('mysql', 'insert into w values (?, concat(?))',,
    'pg', 'insert into w select $1, $2')), 0
end
loaded = SQLEXECUTE('w', 'rows', 'wtypes.', 'wi.', 'wt.') SQLCA.ROWCOUNT
if loads = 2 then loaded = loaded SQLEXECUTE('w2', 'rows', 'wtypes.', 'wi.', 'wt.') SQLCA.ROWCOUNT
call check 'wide loads', loaded, strip(copies('0' wide' ', loads))
call check 'wide stored', Rows("select" Per('mysql', "concat_ws(' ', count(*), sum(i), sum(length(t)))",,
  '*', "count(*) || ' ' || sum(i) || ' ' || sum(length(t))") "as d from w"), (loads * wide) (loads * total),
  (loads * length)
expected = ''
do r = 1 to 5
  value = copies(word('B' copies('N', 299) '-' 'P' copies('M', 100), r), r \= 3)
  expected = expected || copies('|'value, loads)
end
call check 'wide rows', Rows('select t as d from w where i in (1, 299, 300, 301, 1000) order by i'),,
  substr(expected, 2)

/* Files, as FILE: datatypes read them, one per row. */
call charout 'f1.bin', 'one' || '00'x; call charout 'f1.bin'
call charout 'f2.bin', 'two'; call charout 'f2.bin'
call check 'file table', SQLCOMMAND('create table fb (i integer, x' Per('pg', 'bytea', '*', 'blob')')'),
  SQLPREPARE('fb', Marked('insert into fb values (?, ?)')), '0 0'
ft.0 = 2; ft.1 = 'INTEGER'; ft.2 = 'FILE:'Per('pg', 'BYTEA', '*', 'BLOB')
parse value 2 1 2 with fi.0 fi.1 fi.2
parse value 2 'f1.bin f2.bin' with fn.0 fn.1 fn.2
call check 'files', SQLEXECUTE('fb', 'ROWS', 'ft.', 'fi.', 'fn.'), 0
call check 'files stored', Rows('select' Per('pg', "upper(encode(x, 'hex'))", '*', 'hex(x)') 'as d from fb order by i'),,
  '6F6E6500|74776F'
if backend = 'sqlite' then call check 'as blobs', Rows('select typeof(x) as d from fb order by i'), 'blob|blob'
fn.2 = 'nosuch.bin'
call check 'a missing file', SQLEXECUTE('fb', 'ROWS', 'ft.', 'fi.', 'fn.') SQLCA.FAILEDROW SQLCA.INTCODE, '-86 2 -86'

/* Named placemarkers: the first stem holds the names, in SQLite; the
   servers have no named placemarkers. */
if backend = 'sqlite' then do
  call check 'named form', SQLVARIABLE('STANDARDPLACEMARKERS', 0) SQLPREPARE('nm', 'insert into w values(:i, :t)'), '0 0'
  parse value 2 ':t :i' with names.0 names.1 names.2
  parse value 2 'named1 named2' with nt.0 nt.1 nt.2
  parse value 2 5001 5002 with ni.0 ni.1 ni.2
  call check 'named load', SQLEXECUTE('nm', 'ROWS', 'names.', 'nt.', 'ni.'), 0
  call check 'named stored', Rows("select i || ' ' || t as d from w where i > 5000 order by i"), '5001 named1|5002 named2'
  call check 'positional again', SQLVARIABLE('STANDARDPLACEMARKERS', 1), 0
end
else call check 'named form', SQLVARIABLE('STANDARDPLACEMARKERS', 0) SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.'),
  SQLVARIABLE('STANDARDPLACEMARKERS', 1), '0 -66 0'

/* The counts and the arguments of the form. */
call check 'first stem count differs', SQLEXECUTE('u', 'ROWS', 'upd.', 'nv.'), -88
call check 'column counts differ', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'nv.'), -88
call check 'differ text', SQLCA.INTERRM, 'DABREL-88: array index counts not equal'
call check 'datatype count differs', SQLEXECUTE('u', 'ROWS', 'upd.', 'nv.', 'nk.', 'nk.') SQLCA.INTERRM,,
  '-88 DABREL-88: array index counts not equal'
call check 'a column stem more than datatypes', SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv.', 'kv.'), -88
call check 'no count', SQLEXECUTE('u', 'ROWS', 'kt.', 'nosuch.', 'kv.') SQLCA.INTERRM,,
  '-10 DABREL-10: rexx variable not found'
gap.0 = 3; gap.1 = 11; gap.3 = 13
parse value 3 'p q r' with gv.0 gv.1 gv.2 gv.3
call check 'a missing element', SQLEXECUTE('u', 'ROWS', 'kt.', 'gap.', 'gv.') SQLCA.FAILEDROW,
  SQLCA.INTERRM, '-10 2 DABREL-10: rexx variable "GAP.2" not found'
call check 'the row before it kept', Rows('select v as d from u where k = 11'), 'p'
one.0 = 1; one.1 = 'INTEGER'
call check 'columns and placemarkers', SQLEXECUTE('u', 'ROWS', 'one.', 'kk.') SQLCA.INTERRM,,
  '-61 DABREL-61: 1 bind variables passed. 2 expected.'
empty.0 = 0
call check 'no rows', SQLEXECUTE('u', 'ROWS', 'kt.', 'empty.', 'empty.') SQLCA.ROWCOUNT, '0 0'
call check 'not a stem', Call40("SQLEXECUTE('u', 'ROWS', 'kt.', 'kk.', 'kv')"), 'SYNTAX 40'
call check 'no stems', Call40("SQLEXECUTE('u', 'ROWS')"), 'SYNTAX 40'
call check 'single-row form still', SQLEXECUTE('u', 'INTEGER', 77, 'TEXT', 'row'), 0
call check 'ROWS is no datatype elsewhere', SQLPREPARE('q', Marked('select ? as a')) SQLOPEN('q', 'ROWS', 'kt.'), '0 -64'
/* In the servers a statement is prepared there when it first runs. */
if backend \= 'sqlite' then
  call check 'a table that is not there', SQLPREPARE('gone', Marked('insert into gone values (?, ?)')),
    SQLEXECUTE('gone', 'ROWS', 'kt.', 'kk.', 'kv.') SQLCA.FAILEDROW,
    Per('mysql', SQLCA.NATIVECODE, 'pg', SQLCA.SQLSTATE), '0 -1 1' Per('mysql', 1146, 'pg', '42P01')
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

/* The load paths a trace file shows (CopyRows, PipelineRows, LoadRows), in
   the order of their first lines. */
Paths: procedure
  parse arg file
  seen = ''
  do while lines(file) > 0
    line = linein(file)
    do w = 1 to 3
      path = word('CopyRows PipelineRows LoadRows', w)
      if pos('Call' path, line) > 0 & wordpos(path, seen) = 0 then seen = seen path
    end
  end
  call stream file, 'c', 'close'
  return strip(seen)
