/* Loads the PostgreSQL package (when run by plain regina), uses it, unloads it. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg module
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call RxFuncAdd 'PGLoadFuncs', module, 'PGLoadFuncs'
say 'load' PGLoadFuncs()
say 'connect' PGCONNECT('c', user, password, db)
call PGCOMMAND 'drop table if exists t'
say 'create' PGCOMMAND('create table t(a serial primary key, b varchar(10), c bytea)')
say 'insert' PGCOMMAND(, 'insert into t(b, c) values($1, $2), ($3, $4)', 'TEXT', 'one', 'BYTEA', '00'x,,
  'TEXT', 'two', 'BYTEA', 'ff'x) PGCA.ROWCOUNT
say 'insert id' PGGETINSERTID()
say 'commit' PGCOMMIT()
say 'query' PGCOMMAND('r', 'select a, b, c from t order by a') r.a.0 r.b.1 r.b.2 c2x(r.c.1 || r.c.2)
say 'cursor' PGPREPARE('q', 'select b from t order by a desc') PGOPEN('q') PGFETCH('q') q.b
say 'error' PGCOMMAND('select nosuch from t') PGCA.SQLCODE PGCA.SQLSTATE
say 'rollback' PGROLLBACK()
say 'unload' PGDROPFUNCS('UNLOAD')
signal on syntax
call PGVARIABLE 'VERSION'
say 'still there'
exit 1
syntax:
say 'afterwards' rc
exit 0
