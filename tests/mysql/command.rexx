/* Immediate statements: stems, row limits, NULLs, values whole, long names. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', SQLCONNECT(, user, password, db), 0
call check 'create', SQLCOMMAND('create table t (a int, b varchar(10), c blob)'), 0
call check 'insert', SQLCOMMAND("insert into t values (1, 'x', unhex('00410042')), (2, NULL, ''), (3, 'z', NULL)"), 0
call check 'insert count', SQLCA.ROWCOUNT, 3

/* The default stem is the prefix with a period: SQL..A.1. */
call check 'default stem', SQLCOMMAND('select a, b from t order by a'), 0
call check 'default variables', SQL..A.1 SQL..B.1 SQL..A.2 SQL..A.0 SQL..B.0 SQLCA.ROWCOUNT, '1 x 2 3 3 3'
call check 'named stem', SQLCOMMAND('r', 'select a from t where a > 1 order by a') r.a.0 r.a.1 r.a.2, '0 2 2 3'
drop SQL..
call check 'empty stem is default', SQLCOMMAND('', 'select a from t where a = 3') SQL..A.1, '0 3'
call check 'a third argument is a bind value', SQLCOMMAND('r', 'select 1', 'x') SQLCA.INTCODE, '-62 -62'
call check 'no arguments', Call40("SQLCOMMAND()"), 'SYNTAX 40'

/* No rows; ROWLIMIT; NULL against the empty string. */
call check 'no rows', SQLCOMMAND('e', 'select a, b from t where a > 9') e.a.0 e.b.0 SQLCA.ROWCOUNT, '0 0 0 0'
call SQLVARIABLE 'ROWLIMIT', 1
call check 'row limit', SQLCOMMAND('l', 'select a from t order by a') l.a.0 l.a.1 SQLCA.ROWCOUNT, '0 1 1 1'
call check 'beyond the limit', symbol('l.a.2'), 'LIT'
call SQLVARIABLE 'ROWLIMIT', 0
call check 'null string', SQLVARIABLE('NULLSTRINGOUT', '<null>'), 0
call check 'nulls', SQLCOMMAND('n', 'select b, c from t order by a'), 0
call check 'null text', n.b.2 '['n.c.2']' n.c.3, '<null> [] <null>'

/* Values cross whole: NUL bytes included. */
call check 'nul bytes', c2x(n.c.1), '00410042'
call check 'long value', SQLCOMMAND('v', "select repeat('ab', 5000) as v") length(v.v.1), '0 10000'

/* Statements without result columns. */
call check 'update', SQLCOMMAND('u', 'update t set a = a + 10') SQLCA.ROWCOUNT, '0 3'
call check 'no variables', symbol('u.a.0'), 'LIT'

/* Database errors: -1, the server's message, the text. */
call check 'error', SQLCOMMAND('selec 1'), -1
call check 'error stem', SQLCA.SQLCODE SQLCA.SQLSTATE SQLCA.NATIVECODE SQLCA.INTCODE SQLCA.INTERRM,,
  '-1 42000 1064 -1 DABREL-1: Database Error'
call check 'error message', pos('SQL syntax', SQLCA.SQLERRM) > 0, 1
call check 'error text', SQLCA.SQLTEXT, 'selec 1'
call check 'no detail or hint from MySQL', '['SQLCA.SQLDETAIL'|'SQLCA.SQLHINT']', '[|]'
call check 'after the error', SQLCOMMAND('select 1 as one') SQLCA.SQLCODE '['SQLCA.SQLERRM']' SQLCA.SQLTEXT,,
  '0 0 [] select 1 as one'

/* The server's error number and state tell one failure from another; SQLCODE
   stays -1 and a success sets NATIVECODE back to 0. */
call check 'keyed table', SQLCOMMAND('create table k (id int primary key, v varchar(5) not null)'),
  SQLCOMMAND("insert into k values (1, 'a')"), '0 0'
failures = "insert into k values (1, 'b')~1062 23000" ||,
  "|insert into k values (2, null)~1048 23000" ||,
  "|select * from nosuch~1146 42S02" ||,
  "|insert into k values (3, 'toolong')~1406 22001"
do while failures \= ''
  parse var failures text '~' expected '|' failures
  call check text, SQLCOMMAND(text) SQLCA.SQLCODE SQLCA.NATIVECODE SQLCA.SQLSTATE, '-1 -1' expected
end
call check 'named statement error', SQLPREPARE('dup', "insert into k values (1, 'c')") SQLEXECUTE('dup'),
  SQLCA.NATIVECODE SQLCA.SQLSTATE, '0 -1 1062 23000'
call check 'success clears it', SQLCOMMAND('select 1 as one') SQLCA.NATIVECODE SQLCA.SQLSTATE'.', '0 0 .'
call check 'internal error leaves it 0', SQLFETCH('nosuch') SQLCA.NATIVECODE, '-24 0'

/* Names of any length: a stem of 30 characters with a column alias of 64,
   and a result of 80 columns. */
stem = copies('s', 30)
alias = copies('c', 64)
call check 'long names', SQLCOMMAND(stem, 'select 7 as' alias), 0
call check 'long variable', value(stem'.'alias'.1') value(stem'.'alias'.0'), '7 1'
list = 'select 1 as k1'
do i = 2 to 80; list = list',' i 'as k'i; end
call check 'eighty columns', SQLCOMMAND('w', list), 0
call check 'every column', w.k1.1 w.k75.1 w.k76.1 w.k80.1 w.k80.0, '1 75 76 80 1'
call check 'done', SQLDISCONNECT(), 0
exit 0
