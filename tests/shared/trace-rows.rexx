/* The internal and variable traces (-D -d) of rows delivered into variables:
   a query into a stem, in SQLite two queries of one text into the same stem,
   a cursor fetched by single rows and in a batch, and descriptions. Each
   program's trace is in trace-rows.rexx.PROGRAM.err. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
call check 'connect', TestConnect('c'), 0
/* The saved text the trace shows next is the last COMMAND's. */
if backend = 'sqlite' then
  call check 'fill', SQLCOMMAND('create table t(n integer, s text); insert into t values(1, ''one''), (2, null)'), 0
else call check 'fill', SQLCOMMAND('create table t(n integer, s varchar(8))'),
  SQLCOMMAND("insert into t values(1, 'one'), (2, null)"), '0 0'
call check 'prepare', SQLPREPARE('q', 'select n, s from t order by n'), 0
call check 'traces on', SQLVARIABLE('DEBUG', 5), 0
call check 'query', SQLCOMMAND('r', 'select n, s from t order by n') r.n.0 r.s.2, '0 2 '
/* SQLite runs every statement of a text, and fetches a query straight
   after PREPARE. */
if backend = 'sqlite' then do
  call check 'two queries', SQLCOMMAND('r', 'select n from t; select s from t where n = 1') r.s.0 r.n.0, '0 1 R.N.0'
  call check 'rows one by one', SQLFETCH('q') SQLFETCH('q') q.n q.s, '1 1 2 '
end
else call check 'rows one by one', SQLOPEN('q') SQLFETCH('q') SQLFETCH('q') q.n q.s, '0 1 1 2 '
call check 'batch', SQLOPEN('q') SQLFETCH('q', 5) q.s.1 q.n.0, '0 2 one 2'
call check 'describe', SQLDESCRIBE('q', 'd') d.column.name.2, '2' Per('mysql', 'S', '*', 's')
call check 'traces off', SQLVARIABLE('DEBUG', 0), 0
exit 0
