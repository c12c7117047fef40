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

/* AUTOCOMMIT 1: the server commits each statement itself, and the package
   sends no COMMIT of its own. */
call check 'server autocommit off', use('w') autocommit(), '0 0'
call check 'autocommit', SQLVARIABLE('AUTOCOMMIT', 1), 0
commits = commits()
call check 'command commits', use('w') SQLCOMMAND('insert into t values (5)'), '0 0'
call check 'visible at once', seen(), 2
call check 'prepare', use('w') SQLPREPARE('ins', 'insert into t values (6), (7)'), '0 0'
call check 'execute commits', SQLEXECUTE('ins') SQLCA.ROWCOUNT, '0 2'
call check 'execute again', SQLEXECUTE('ins') SQLCA.ROWCOUNT, '0 2'
call check 'executed rows visible', seen(), 6
call check 'no commit for queries', use('w') SQLCOMMAND('select n from t'), '0 0'
call check 'server autocommit on', autocommit(), 1
call check 'no COMMIT sent', commits() - commits, 0
/* A transaction of the script's own holds under AUTOCOMMIT 1. */
call check 'begin', use('w') SQLCOMMAND('begin'), '0 0'
call check 'in it', SQLCOMMAND('insert into t values (9)') SQLCOMMAND('insert into t values (10)'), '0 0'
call check 'not seen before its commit', seen(), 6
call check 'rolled back as a whole', use('w') SQLROLLBACK() seen(), '0 0 6'
call check 'begin again', use('w') SQLCOMMAND('start transaction') SQLCOMMAND('insert into t values (9)'), '0 0 0'
call check 'committed by the script', SQLCOMMIT() seen(), '0 7'
call check 'delete it', use('w') SQLCOMMAND('delete from t where n = 9') seen(), '0 0 6'
call check 'autocommit only a setting', use('w') SQLVARIABLE('AUTOCOMMIT', 0),
  SQLCOMMAND('insert into t values (8)'), '0 0 0'
call check 'not committed then', seen(), 6
call check 'server autocommit off again', use('w') autocommit(), '0 0'
call check 'rollback', SQLROLLBACK(), 0

/* A ROLLBACK that cannot undo everything says so. */
call check 'non-transactional table', SQLCOMMAND('create table m (n int) engine=MyISAM'), 0
call check 'change it', SQLCOMMAND('insert into m values (1)') SQLCOMMAND('insert into t values (11)'), '0 0'
call check 'rollback warns', SQLROLLBACK() SQLCA.SQLCODE SQLCA.NATIVECODE SQLCA.SQLSTATE, '1 1 1196 01000'
call check 'the warning', SQLCA.SQLERRM, 'Some non-transactional changed tables couldn''t be rolled back'
call check 'what stayed', SQLCOMMAND('c', 'select (select count(*) from m) as m, (select count(*) from t) as t'),
  c.m.1 c.t.1, '0 1 6'
call check 'a clean rollback', SQLROLLBACK() SQLCA.SQLCODE, '0 0'

/* A deadlock: the server rolls back the whole transaction of the script's
   connection, its earlier insert too; the connection refuses every
   statement, and COMMIT, until the script says ROLLBACK. The other side is a
   client of its own that changes many rows, so the server picks the
   script's lighter transaction to roll back. */
call check 'rows to fight over', SQLCOMMAND('create table d (id int primary key, v char(1)) engine=InnoDB'),
  SQLCOMMAND('insert into d select seq, ''-'' from seq_1_to_201') SQLCOMMIT(), '0 0 0'
call check 'earlier change', SQLCOMMAND('insert into d values (0, ''A'')'), 0
call check 'hold row 1', SQLCOMMAND('update d set v = ''A'' where id = 1'), 0
address system 'mariadb --defaults-file="'value('DABREL_TEST_CLIENT_CNF',,'ENVIRONMENT')'" "'db'" -e',
  '"begin; update d set v = ''B'' where id between 2 and 201; update d set v = ''B'' where id = 1; commit" 2>other.err &'
call check 'the other client waits for row 1', waiting(), 1
call check 'deadlock', SQLCOMMAND('update d set v = ''A'' where id = 2') SQLCA.NATIVECODE SQLCA.SQLSTATE,,
  '-1 1213 40001'
rolledBack = 'the server rolled back the transaction (Deadlock found when trying to get lock; try restarting',
  'transaction); end it with SQLROLLBACK'
refused = "SQLCOMMAND('select 1 as one')|SQLPREPARE('p', 'select 2 as two') SQLOPEN('p')|SQLTABLES()|SQLCOMMIT()"
expected = '-1|0 -1|-1|-1'
do while refused \= ''
  parse var refused call '|' refused
  parse var expected want '|' expected
  interpret 'got =' call
  call check call 'refused', got SQLCA.SQLSTATE SQLCA.NATIVECODE, want '40001 1213'
  call check call 'why', SQLCA.SQLERRM, rolledBack
end
call check 'the other client committed', other(), 'B 201'
call check 'rollback ends it', SQLROLLBACK() SQLCA.SQLCODE, '0 0'
call check 'statements again', SQLCOMMAND('c', 'select v from d where id = 1') c.v.1, '0 B'
call check 'the earlier change was lost', SQLCOMMAND('c', 'select count(*) as n from d where id = 0') c.n.1, '0 0'
call check 'commit again', SQLCOMMAND('insert into d values (0, ''A'')') SQLCOMMIT(), '0 0'

/* The connection lost during a COMMIT: whether the transaction was
   committed is unknown, and the message says so. */
call check 'a row to commit', SQLCOMMAND('insert into t values (12)'), 0
call check 'own session', SQLCOMMAND('c', 'select connection_id() as id') (c.id.1 > 0), '0 1'
address system 'mariadb --defaults-file="'value('DABREL_TEST_CLIENT_CNF',,'ENVIRONMENT')'" -e "kill connection' c.id.1'"'
call check 'killed', rc, 0
call check 'commit unknown', SQLCOMMIT() SQLCA.SQLSTATE, '-1 08007'
unknown = 'the connection was lost during COMMIT: the transaction may or may not have been committed ('
call check 'why', left(SQLCA.SQLERRM, length(unknown)), unknown
call check 'then the connection is gone', SQLCOMMAND('select 1') (SQLCA.SQLSTATE \= '25000'), '-1 1'
call check 'not committed here', seen() SQLDISCONNECT('w'), '6 0'
call check 'writer once more', SQLCONNECT('w', user, password, db), 0
call check 'a new connection resets it', SQLVARIABLE('AUTOCOMMIT', 1) SQLCONNECT('x', user, password, db) ,
  SQLVARIABLE('AUTOCOMMIT'), '0 0 0'
call check 'done', SQLDISCONNECT('x') SQLDISCONNECT('w') SQLDISCONNECT('r'), '0 0 0'
exit 0

use: procedure
  return SQLDEFAULT(arg(1))

/* The server's autocommit on the current connection. */
autocommit: procedure expose SQLCA.
  if SQLCOMMAND('a', 'select @@autocommit as a') <> 0 then return 'error' SQLCA.SQLERRM
  return a.a.1

/* The COMMIT statements the current connection has sent. */
commits: procedure expose SQLCA.
  if SQLCOMMAND('a', 'show session status like ''Com_commit''') <> 0 then return 'error' SQLCA.SQLERRM
  return a.value.1

/* 1 once the other client's session waits for a lock (within 10 s), asked
   from the reader connection; the writer is current again after. */
waiting: procedure expose SQLCA. db
  call SQLDEFAULT 'r'
  found = 0
  do 200 until found
    call SQLCOMMAND 'k', 'select count(*) as n from information_schema.processlist where db = ''' || db || '''',
      'and info like ''update d set v = _B_ where id = 1%'' and time_ms > 0'
    found = k.n.1 = 1
    if \found then call sleep 0.05
  end
  call SQLDEFAULT 'w'
  return found

/* What the other client left: the value of row 1 and the number of rows it
   changed, once its commit is seen (within 10 s). */
other: procedure expose SQLCA.
  call SQLDEFAULT 'r'
  do 200
    call SQLCOMMIT
    call SQLCOMMAND 'k', 'select (select v from d where id = 1) as v, (select count(*) from d where v = ''B'') as n'
    if k.v.1 = 'B' then leave
    call sleep 0.05
  end
  call SQLDEFAULT 'w'
  return k.v.1 k.n.1

/* The number of rows of t that the reader connection sees; its own snapshot
   ends first, so each look is a fresh read. */
seen: procedure expose SQLCA.
  call SQLDEFAULT 'r'
  call SQLCOMMIT
  if SQLCOMMAND('c', 'select count(*) as n from t') <> 0 then return 'error' SQLCA.SQLERRM
  return c.n.1
