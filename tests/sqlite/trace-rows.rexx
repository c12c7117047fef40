/* The internal and variable traces (-D -d) of rows delivered into variables:
   a query into a stem, two queries of one text into the same stem, a cursor
   fetched by single rows and in a batch, and descriptions. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , ':memory:'), 0
call check 'fill', LITECOMMAND('create table t(n integer, s text); insert into t values(1, ''one''), (2, null)'), 0
call check 'prepare', LITEPREPARE('q', 'select n, s from t order by n'), 0
call check 'traces on', LITEVARIABLE('DEBUG', 5), 0
call check 'query', LITECOMMAND('r', 'select n, s from t order by n') r.n.0 r.s.2, '0 2 '
call check 'two queries', LITECOMMAND('r', 'select n from t; select s from t where n = 1') r.s.0 r.n.0, '0 1 R.N.0'
call check 'rows one by one', LITEFETCH('q') LITEFETCH('q') q.n q.s, '1 1 2 '
call check 'batch', LITEOPEN('q') LITEFETCH('q', 5) q.s.1 q.n.0, '0 2 one 2'
call check 'describe', LITEDESCRIBE('q', 'd') d.column.name.2, '2 s'
call check 'traces off', LITEVARIABLE('DEBUG', 0), 0
exit 0
