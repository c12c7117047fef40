/* Loads a MySQL package (when run by plain regina), uses it, unloads it.
   Written with the prefix SQL; the test rewrites it for MY. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg module
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call RxFuncAdd 'SQLLoadFuncs', module, 'SQLLoadFuncs'
say 'load' SQLLoadFuncs()
say 'connect' SQLCONNECT('c', user, password, db)
call SQLCOMMAND 'drop table if exists t'
say 'create' SQLCOMMAND('create table t(a integer auto_increment primary key, b varchar(10))')
say 'insert' SQLCOMMAND('insert into t(b) values(''one''), (''two'')') SQLCA.ROWCOUNT
say 'insert id' MYGETINSERTID()
say 'commit' SQLCOMMIT()
say 'query' SQLCOMMAND('r', 'select a, b from t order by a') r.a.0 r.b.1 r.b.2
say 'cursor' SQLPREPARE('q', 'select b from t order by a desc') SQLOPEN('q') SQLFETCH('q') q.b
say 'error' SQLCOMMAND('select nosuch from t') SQLCA.SQLCODE
say 'unload' SQLDROPFUNCS('UNLOAD')
signal on syntax
call SQLVARIABLE 'VERSION'
say 'still there'
exit 1
syntax:
say 'afterwards' rc
exit 0
