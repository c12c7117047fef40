/* The internal and variable traces (-D -d) of rows delivered into variables:
   a query into a stem, a cursor fetched by single rows and in a batch, and a
   description. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call check 'connect', SQLCONNECT('c', user, password, db), 0
call check 'create', SQLCOMMAND('create table t(n integer, s varchar(8))'), 0
call check 'fill', SQLCOMMAND("insert into t values(1, 'one'), (2, null)"), 0
call check 'prepare', SQLPREPARE('q', 'select n, s from t order by n'), 0
call check 'traces on', SQLVARIABLE('DEBUG', 5), 0
call check 'query', SQLCOMMAND('r', 'select n, s from t order by n') r.n.0 r.s.2, '0 2 '
call check 'rows one by one', SQLOPEN('q') SQLFETCH('q') SQLFETCH('q') q.n q.s, '0 1 1 2 '
call check 'batch', SQLOPEN('q') SQLFETCH('q', 5) q.s.1 q.n.0, '0 2 one 2'
call check 'describe', SQLDESCRIBE('q', 'd') d.column.name.2, '2 S'
call check 'traces off', SQLVARIABLE('DEBUG', 0), 0
exit 0
