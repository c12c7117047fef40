/* What every new session gets: INITCOMMAND, READTIMEOUT, CLUSTERREADY; a
   lost session stays lost until the script connects again. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'defaults', SQLVARIABLE('INITCOMMAND') SQLVARIABLE('READTIMEOUT') SQLVARIABLE('WRITETIMEOUT'),
  SQLVARIABLE('CLUSTERREADY'), ' 0 0 0'

/* INITCOMMAND runs on every new connection, and a failing one fails the connect. */
call check 'init command', SQLVARIABLE('INITCOMMAND', 'SET @job = ''nightly'', SESSION sql_mode = ''ANSI'''), 0
call check 'first', SQLCONNECT('a', user, password, db) SQLCOMMAND('s', 'select @job as j, @@sql_mode as m') s.j.1,
  (pos('ANSI', s.m.1) > 0), '0 0 nightly 1'
call check 'second', SQLCONNECT('b', user, password, db) SQLCOMMAND('s', 'select @job as j') s.j.1, '0 0 nightly'
long = 'SET @long = ''' || copies('x', 4082) || ''''
call check 'long', SQLVARIABLE('INITCOMMAND', long) length(long), '0 4096'
call check 'longer', SQLVARIABLE('INITCOMMAND', long'x') SQLCA.INTERRM, '-6 DABREL-06: identifier is too long; max length is 4096'
call check 'failing init command', SQLVARIABLE('INITCOMMAND', 'SET nonsense') SQLCONNECT('c', user, password, db),
  SQLCA.NATIVECODE, '0 -1 1064'
call check 'not registered', SQLDEFAULT('c'), -21
call SQLVARIABLE 'INITCOMMAND', ''
call check 'none again', SQLCONNECT('c', user, password, db) SQLCOMMAND('s', 'select @job as j') s.j.1, '0 0 '

/* A lost connection stays lost, whatever an option file says: the server
   ends the session, the next call fails, and so does every call after it. */
call SQLCOMMAND 'create table t (n int)'
call SQLCOMMIT
call SQLDEFAULT 'a'
call SQLCOMMAND 'insert into t values (1)'
call SQLCOMMAND 'i', 'select connection_id() as id'
call SQLDEFAULT 'b'
call check 'session ended', SQLCOMMAND('kill connection' i.id.1), 0
call SQLDEFAULT 'a'
call check 'lost', SQLCOMMAND('insert into t values (2)') SQLCA.NATIVECODE, '-1 2006'
call check 'still lost', SQLCOMMAND('select 1') SQLCA.NATIVECODE, '-1 2006'
call check 'commit too', SQLCOMMIT(), -1
call SQLDEFAULT 'b'
call check 'nothing stored', SQLCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 0'
call SQLDISCONNECT 'a'

/* READTIMEOUT: a server that keeps a call waiting longer ends it. */
call check 'read timeout', SQLVARIABLE('READTIMEOUT', 1), 0
call check 'connect', SQLCONNECT('r', user, password, db), 0
call time 'R'
call check 'slow answer', SQLCOMMAND('select sleep(6)') SQLCA.NATIVECODE, '-1 2013'
call check 'given up', time('E') < 5, 1
call check 'lost then', SQLCOMMAND('select 1') SQLCA.NATIVECODE, '-1 2006'
call SQLDISCONNECT 'r'
call SQLVARIABLE 'READTIMEOUT', 0

/* CLUSTERREADY: this server is no Galera node, so it is not ready. */
call check 'cluster ready', SQLVARIABLE('CLUSTERREADY', 1) SQLCONNECT('g', user, password, db), '0 -1'
call check 'why', SQLCA.SQLSTATE SQLCA.NATIVECODE SQLCA.SQLERRM,,
  '08S01 1047 the node is not ready for queries (wsrep_ready OFF, wsrep_local_state_comment none)'
call SQLVARIABLE 'CLUSTERREADY', 0
call check 'ready enough without', SQLCONNECT('g', user, password, db), 0
exit 0
