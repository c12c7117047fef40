/* Immediate statements: stems, row limits, NULLs, values whole, errors with
   the engine's codes, variables that cannot be set, bind values, long names. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
call check 'no arguments', Call40("SQLCOMMAND()"), 'SYNTAX 40'
call check 'no connection', SQLCOMMAND('select 1 as a') SQLCA.INTERRM, '-25 DABREL-25: no connection is current'
call check 'connect', TestConnect(), 0
call check 'autocommit off', SQLVARIABLE('AUTOCOMMIT'), 0
call check 'create', SQLCOMMAND('create table t (a int, b varchar(10), c' Per('pg', 'bytea', '*', 'blob')')'), 0
bytes = Per('sqlite', "x'00410042'", 'mysql', "unhex('00410042')", 'pg', "'\x00410042'")
call check 'insert', SQLCOMMAND("insert into t values (1, 'x'," bytes"), (2, NULL, ''), (3, 'z', NULL)"), 0
call check 'insert count', SQLCA.ROWCOUNT, 3
/* SQLite commits each change outside a transaction itself. */
if backend \= 'sqlite' then call check 'committed', SQLCOMMIT(), 0

/* The default stem is the prefix with a period: SQL..A.1. */
call check 'default stem', SQLCOMMAND('select a, b from t order by a'), 0
call check 'default variables', SQL..A.1 SQL..B.1 SQL..A.2 SQL..A.0 SQL..B.0 SQLCA.ROWCOUNT, '1 x 2 3 3 3'
call check 'text saved', SQLCA.SQLTEXT, 'select a, b from t order by a'
call check 'named stem', SQLCOMMAND('r', 'select a from t where a > 1 order by a') r.a.0 r.a.1 r.a.2 symbol('R.A.3'),,
  '0 2 2 3 LIT'
drop SQL..
call check 'empty stem is default', SQLCOMMAND('', 'select a from t where a = 3') SQL..A.1, '0 3'
call check 'lower case stem', SQLCOMMAND(' low', 'select a from t') low.a.0, '0 3'
call check 'column names as the engine gives them', SQLCOMMAND('q', QuoteNames('select a as "Mixed_Case" from t',
  'where a = 1')) q.mixed_case.1, '0 1'
call check 'a third argument is a bind value', SQLCOMMAND('r', 'select 1', 'x') SQLCA.INTCODE, '-62 -62'

/* No rows; ROWLIMIT; NULL against the empty string. */
call check 'no rows', SQLCOMMAND('e', 'select a, b from t where a > 9') e.a.0 e.b.0 SQLCA.ROWCOUNT symbol('E.A.1'),,
  '0 0 0 0 LIT'
call check 'rowlimit 1', SQLVARIABLE('ROWLIMIT', 1), 0
call check 'row limit', SQLCOMMAND('l', 'select a from t order by a') l.a.0 l.a.1 SQLCA.ROWCOUNT, '0 1 1 1'
call check 'beyond the limit', symbol('l.a.2'), 'LIT'
call check 'rowlimit 2', SQLVARIABLE('ROWLIMIT', 2) SQLCOMMAND('l2', 'select a from t order by a') l2.a.0,
  symbol('L2.A.3'), '0 0 2 LIT'
call check 'rowlimit off', SQLVARIABLE('ROWLIMIT', 0) SQLCOMMAND('all', 'select a from t') all.a.0, '0 0 3'
call check 'null as empty', SQLCOMMAND('nul', "select null as n, '' as e") nul.n.1'|'nul.e.1, '0 |'
call check 'null string', SQLVARIABLE('NULLSTRINGOUT', '<null>'), 0
call check 'null text', SQLCOMMAND('nul', "select null as n, '' as e") nul.n.1'|'nul.e.1, '0 <null>|'
call check 'nulls', SQLCOMMAND('n', 'select b, c from t order by a'), 0
call check 'null from a table', n.b.2 '['n.c.2']' n.c.3, '<null> [] <null>'

/* Values cross whole: NUL bytes included. */
call check 'nul bytes', c2x(n.c.1), '00410042'
call check 'nullstringout back', SQLVARIABLE('NULLSTRINGOUT', ''), 0
long = Per('sqlite', "select replace(hex(zeroblob(50000)), '00', 'ab') as v", '*', "select repeat('ab', 50000) as v")
call check 'long value', SQLCOMMAND('v', long) length(v.v.1) (v.v.1 == copies('ab', 50000)), '0 100000 1'

/* Statements without result columns. */
call check 'update', SQLCOMMAND('u', 'update t set a = a + 10') SQLCA.ROWCOUNT, '0 3'
call check 'no variables', symbol('u.a.0'), 'LIT'
call check 'update nothing', SQLCOMMAND('update t set b = b where a > 99') SQLCA.ROWCOUNT, '0 0'

/* Several statements in one text run in turn, the rows are the last one's,
   ROWCOUNT the last one's count; MySQL's server takes one at a time. */
call check 'several', SQLCOMMAND('m', 'update t set a = a - 10; select count(*) as n, min(a) as a from t') m.n.1 m.a.1,,
  Per('mysql', '-1 M.N.1 M.A.1', '*', '0 3 1')
call check 'all ran', SQLCOMMAND("insert into t values (5, 'five', null); delete from t where a = 5") SQLCA.ROWCOUNT,
  SQLCOMMAND('select count(*) as n from t') SQL..N.1, Per('mysql', '-1 0 0 3', '*', '0 1 0 3')
/* Texts without a statement; MySQL's server refuses an empty one. */
call check 'empty text', SQLCOMMAND('') SQLCOMMAND('r', '') SQLCOMMAND(' ') SQLCA.ROWCOUNT,,
  Per('mysql', '-1 -1 -1 0', '*', '0 0 0 0')
call check 'comment only', SQLCOMMAND('-- nothing'), 0

/* Database errors: -1, the engine's message, the text, its SQLSTATE (SQLite
   has none: ZZZZZ) and error number (PostgreSQL has none: 0). */
call check 'error', SQLCOMMAND('selec 1'), -1
call check 'error stem', SQLCA.SQLCODE SQLCA.SQLSTATE SQLCA.NATIVECODE SQLCA.INTCODE SQLCA.INTERRM,,
  '-1' Per('sqlite', 'ZZZZZ 1', 'mysql', '42000 1064', 'pg', '42601 0') '-1 DABREL-1: Database Error'
message = SQLCA.SQLERRM
if backend = 'mysql' then message = pos('SQL syntax', message) > 0
call check 'error message', message,,
  Per('sqlite', 'near "selec": syntax error', 'mysql', 1, 'pg', 'syntax error at or near "selec"')
call check 'error text', SQLCA.SQLTEXT, 'selec 1'
if backend = 'mysql' then call check 'no detail or hint from MySQL', '['SQLCA.SQLDETAIL'|'SQLCA.SQLHINT']', '[|]'
/* A failure ends PostgreSQL's transaction. */
if backend = 'pg' then call check 'rolled back', SQLROLLBACK(), 0
call check 'after the error', SQLCOMMAND('select 1 as one') SQLCA.SQLCODE '['SQLCA.SQLERRM']' SQLCA.SQLTEXT,,
  '0 0 [] select 1 as one'

/* The engine's error number and state tell one failure from another; SQLCODE
   stays -1 and a success sets NATIVECODE back to 0. Each case: the text,
   then the number and the state in SQLite, MySQL and PostgreSQL (none where
   the engine takes the statement). */
call check 'keyed table', SQLCOMMAND('create table k (id int primary key, v varchar(5) not null, u int unique)'),
  SQLCOMMAND("insert into k values (1, 'a', 1)"), '0 0'
if backend \= 'sqlite' then call check 'keyed table committed', SQLCOMMIT(), 0
failures = "selec 1~1 ZZZZZ~1064 42000~0 42601" ||,
  "|insert into k values (1, 'b', 2)~1555 ZZZZZ~1062 23000~0 23505" ||,
  "|insert into k values (2, 'b', 1)~2067 ZZZZZ~1062 23000~0 23505" ||,
  "|insert into k values (2, null, 2)~1299 ZZZZZ~1048 23000~0 23502" ||,
  "|select * from nosuch~1 ZZZZZ~1146 42S02~0 42P01" ||,
  "|insert into k values (3, 'toolong', 3)~~1406 22001~0 22001" ||,
  "|select abs(-9223372036854775807 - 1)~1 ZZZZZ~1690 22003~0 22003" ||,
  "|select 1/0~~~0 22012"
column = wordpos(backend, 'sqlite mysql pg')
do while failures \= ''
  parse var failures text '~' codes.1 '~' codes.2 '~' codes.3 '|' failures
  expected = codes.column
  if expected = '' then iterate
  result = SQLCOMMAND(text) SQLCA.SQLCODE SQLCA.NATIVECODE SQLCA.SQLSTATE
  if backend = 'pg' then result = result SQLROLLBACK()
  call check text, result, '-1 -1' expected || Per('pg', ' 0', '*', '')
end
call check 'message of a key', SQLCOMMAND("insert into k values (1, 'c', 5)") SQLCA.SQLERRM, '-1',
  Per('sqlite', 'UNIQUE constraint failed: k.id', 'mysql', "Duplicate entry '1' for key 'PRIMARY'",,
    'pg', 'duplicate key value violates unique constraint "k_pkey"')
if backend = 'pg' then call check 'rollback', SQLROLLBACK(), 0
call check 'named statement error', SQLPREPARE('dup', "insert into k values (4, 'c', 1)") SQLEXECUTE('dup'),
  SQLCA.NATIVECODE SQLCA.SQLSTATE, '0 -1' Per('sqlite', '2067 ZZZZZ', 'mysql', '1062 23000', 'pg', '0 23505')
if backend = 'pg' then call SQLROLLBACK
call check 'success clears it', SQLCOMMAND('select 1 as one') SQLCA.NATIVECODE SQLCA.SQLSTATE'.', '0 0 .'
call check 'internal error leaves it 0', SQLFETCH('nosuch') SQLCA.NATIVECODE, '-24 0'

/* Variables that cannot be set: the rows', or only the count's. */
call check 'row variable', SQLCOMMAND('bad stem', 'select 1 as v') SQLCA.INTERRM,,
  '-16 DABREL-16: unable to set REXX variable'
call check 'cleared', SQLCOMMAND('select 1 as v') SQLCA.INTCODE, '0 0'
call check 'count variable only', SQLCOMMAND('bad stem', 'select 1 as v where 1 = 0'), -16
call check 'count variable reports nothing', SQLCA.INTCODE'['SQLCA.INTERRM']', '0[]'

/* Bind values with COMMAND: the arguments after the text, in pairs, as many
   as the statement has placemarkers. */
call check 'single value is odd', SQLCOMMAND('s', Marked('insert into t values (?, ?, null)'), 'x') SQLCA.INTERRM,,
  '-62 DABREL-62: bind values must be paired'
call check 'too few values', SQLCOMMAND('s', Marked('insert into t values (?, ?, null)'), 'INT', 1) SQLCA.INTERRM,,
  '-61 DABREL-61: 1 bind variables passed. 2 expected.'
call check 'too many values', SQLCOMMAND('s', Marked('select ? as v'), 'TEXT', 'x', 'INT', 5) SQLCA.INTERRM,,
  '-61 DABREL-61: 2 bind variables passed. 1 expected.'
/* SQLite counts the placemarkers itself; the servers refuse the statement. */
call check 'no values binds no NULLs', SQLCOMMAND('s', Marked('insert into t values (?, ?, null)')) SQLCA.INTERRM,,
  Per('sqlite', '-61 DABREL-61: 0 bind variables passed. 2 expected.', '*', '-1 DABREL-1: Database Error')
if backend = 'pg' then call SQLROLLBACK
call check 'nothing inserted', SQLCOMMAND('select count(*) as n from t') SQL..N.1, '0 3'
call check 'no row of nulls', SQLCOMMAND('select count(*) as n from t where a is null and b is null') SQL..N.1, '0 0'
call check 'values', SQLCOMMAND('s', Marked('insert into t values (?, ?, null)'), 'INT', 7, 'TEXT', 'seven'), 0
call check 'values stored', SQLCOMMAND('select b from t where a = 7') SQL..B.1, '0 seven'
call check 'values again, the same count', SQLCOMMAND('s', Marked('insert into t values (?, ?, null)'),,
  'INT', 8, 'TEXT', 'eight'), 0
call check 'a new text starts from no values', SQLCOMMAND('s', Marked('delete from t where a = ?'), 'INT', 8),
  SQLCA.ROWCOUNT, '0 1'
call check 'query with a value', SQLCOMMAND('sel', Marked('select b from t where a = ?'), 'INT', 7) sel.b.1, '0 seven'

/* Names of any length: a stem of 30 characters with a column alias of 64
   (where the server takes an alias that long), a stem of 63 with an alias of
   63 (PostgreSQL's longest), a stem of 64 kept whole, one of 256 refused; and
   a result of 80 columns. */
if backend \= 'pg' then do
  stem = copies('s', 30)
  alias = copies('c', 64)
  call check 'an alias of 64', SQLCOMMAND(stem, 'select 7 as' alias) value(stem'.'alias'.1') value(stem'.'alias'.0'),,
    '0 7 1'
end
stem = copies('s', 63)
alias = copies('c', 63)
call check 'long names', SQLCOMMAND(stem, 'select 7 as' alias), 0
call check 'long variable', value(stem'.'alias'.1') value(stem'.'alias'.0'), '7 1'
call check 'names kept whole', SQLCOMMAND(stem'x', 'select 8 as a') value(stem'X.A.1') symbol(stem'.A.1'), '0 8 LIT'
call check 'names too long', SQLCOMMAND(copies('s', 256), 'select 9 as a') SQLCA.INTCODE, '-6 -6'
list = 'select 1 as k1'
do i = 2 to 80; list = list',' i 'as k'i; end
call check 'eighty columns', SQLCOMMAND('w', list), 0
call check 'every column', w.k1.1 w.k75.1 w.k76.1 w.k80.1 w.k80.0, '1 75 76 80 1'
call check 'done', SQLDISCONNECT(), 0
exit 0
