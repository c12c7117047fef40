/* Transactions: nothing is committed by the server on its own; COMMIT,
   ROLLBACK and AUTOCOMMIT decide what another connection sees. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'writer', SQLCONNECT('w', user, password, db), 0
call check 'table', SQLCOMMAND('create table t (n int) engine=InnoDB'), 0
call check 'reader', SQLCONNECT('r', user, password, db), 0

call check 'insert', use('w') SQLCOMMAND('insert into t values (1), (2)') SQLCA.ROWCOUNT, '0 0 2'
call check 'uncommitted invisible', seen(), 0
call check 'gone with the connection', use('w') SQLDISCONNECT('w'), '0 0'
call check 'still none', seen(), 0

call check 'writer again', SQLCONNECT('w', user, password, db), 0
call check 'insert again', SQLCOMMAND('insert into t values (3)'), 0
call check 'rollback', SQLROLLBACK(), 0
call check 'rolled back', seen(), 0
call check 'insert to keep', use('w') SQLCOMMAND('insert into t values (4)'), '0 0'
call check 'commit', SQLCOMMIT(), 0
call check 'committed', seen(), 1

/* AUTOCOMMIT 1: a COMMIT follows each statement without result columns. */
call check 'autocommit', SQLVARIABLE('AUTOCOMMIT', 1), 0
call check 'command commits', use('w') SQLCOMMAND('insert into t values (5)'), '0 0'
call check 'visible at once', seen(), 2
call check 'prepare', use('w') SQLPREPARE('ins', 'insert into t values (6), (7)'), '0 0'
call check 'execute commits', SQLEXECUTE('ins') SQLCA.ROWCOUNT, '0 2'
call check 'execute again', SQLEXECUTE('ins') SQLCA.ROWCOUNT, '0 2'
call check 'executed rows visible', seen(), 6
call check 'no commit for queries', use('w') SQLCOMMAND('select n from t'), '0 0'
call check 'autocommit only a setting', SQLVARIABLE('AUTOCOMMIT', 0) SQLCOMMAND('insert into t values (8)'), '0 0'
call check 'not committed then', seen(), 6
call check 'a new connection resets it', SQLVARIABLE('AUTOCOMMIT', 1) SQLCONNECT('x', user, password, db) ,
  SQLVARIABLE('AUTOCOMMIT'), '0 0 0'
call check 'done', SQLDISCONNECT('x') SQLDISCONNECT('w') SQLDISCONNECT('r'), '0 0 0'
exit 0

use: procedure
  return SQLDEFAULT(arg(1))

/* The number of rows of t that the reader connection sees; its own snapshot
   ends first, so each look is a fresh read. */
seen: procedure expose SQLCA.
  call SQLDEFAULT 'r'
  call SQLCOMMIT
  if SQLCOMMAND('c', 'select count(*) as n from t') <> 0 then return 'error' SQLCA.SQLERRM
  return c.n.1
