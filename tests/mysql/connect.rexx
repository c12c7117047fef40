/* Connections as the MySQL builds make them: the client library's defaults
   for absent arguments, the socket or TCP by the arguments given, where the
   server is (host:port, [address]:port, a socket's path), a connection
   without a database, and CHARSET. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TEST_HOST',,'ENVIRONMENT')
host6 = value('DABREL_TEST_HOST6',,'ENVIRONMENT')
port = value('MYSQL_TCP_PORT',,'ENVIRONMENT')
socket = value('MYSQL_UNIX_PORT',,'ENVIRONMENT')

/* The default name; the client library's defaults for absent arguments
   (the socket of MYSQL_UNIX_PORT, the current system user) apply. */
rc = SQLCONNECT()
call check 'default name taken', SQLDEFAULT(), 'SQL'
call check 'drop default', SQLDISCONNECT('SQL'), 0

/* Four arguments: no host, so the socket; five: the host over TCP. */
call check 'four arguments', SQLCONNECT('mine', user, password, db), 0
call check 'server autocommit off', SQLCOMMAND('a', 'select @@autocommit as v, current_user() as u, database() as d'), 0
call check 'session autocommit', a.v.1, 0
call check 'user over the socket', a.u.1, user'@localhost'
call check 'database selected', a.d.1, db
call check 'five arguments', SQLCONNECT(' other', user, password, db, host), 0
call check 'user over tcp', SQLCOMMAND('a', 'select current_user() as u') a.u.1, '0' user'@'host

/* Where the server is: host:port and [address]:port over TCP (also for
   localhost, which alone means the socket), a path to the socket. The user
   the server sees tells the way taken. */
forms = host':'port'~'host'|localhost:'port'~127.0.0.1|'socket'~localhost|localhost~localhost'
if host6 \= '' then forms = forms'|['host6']:'port'~'host6'|['host6']~'host6
do while forms \= ''
  parse var forms where '~' seen '|' forms
  call check where, SQLCONNECT('at', user, password, db, where),
    SQLCOMMAND('w', 'select substring_index(current_user(), ''@'', -1) as h') w.h.1 SQLDISCONNECT('at'), '0 0' seen '0'
end
/* The port is the one given: nobody listens on port 1. */
call check 'port used', SQLCONNECT('at', user, password, db, host':1') SQLCA.NATIVECODE, '-1 2002'
call check 'nothing registered', SQLDEFAULT('at'), -21

/* A connection without a database: re-selecting the empty name is refused,
   and the connection is current all the same. */
call check 'no database', SQLCONNECT('nodb', user, password), 0
call check 'elsewhere', SQLDEFAULT('mine'), 0
call check 'select empty database', SQLDEFAULT('nodb'), -1
call check 'refusal message', SQLCA.SQLERRM <> '', 1
call check 'current after refusal', SQLDEFAULT(), 'NODB'
call check 'use a database', SQLCOMMAND('use' db), 0
call check 'disconnect by name', SQLDISCONNECT('nodb'), 0
call check 'the others', SQLDISCONNECT('mine') SQLDISCONNECT('other'), '0 0'

/* CHARSET: the character set new connections ask for, without SET NAMES; a
   host word charset= wins over it for its connection. */
charset = "select @@character_set_client as cl, @@character_set_connection as co, charset(?) as v"
call check 'no charset at first', SQLVARIABLE('CHARSET'), ''
call check 'charset', SQLVARIABLE('CHARSET', 'gbk') SQLVARIABLE('CHARSET'), '0 gbk'
call check 'connect with it', SQLCONNECT('g', user, password, db), 0
call check 'the session', SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1 s.co.1 s.v.1, '0 gbk gbk gbk'
call check 'open connections keep theirs', SQLVARIABLE('CHARSET', 'sjis') SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1,,
  '0 0 gbk'
call check 'the word wins', SQLCONNECT('w', user, password, db, 'host='host 'charset=big5'),
  SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1, '0 0 big5'
call check 'no such set', SQLVARIABLE('CHARSET', 'nosuch') SQLCONNECT('n', user, password, db) SQLCA.NATIVECODE,,
  '0 -1 2019'
call check 'too long a name', SQLVARIABLE('CHARSET', copies('x', 33)) SQLCA.INTERRM,,
  '-6 DABREL-06: identifier is too long; max length is 32'
call check 'back to the default', SQLVARIABLE('CHARSET', '') SQLCONNECT('d', user, password, db),
  SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1, '0 0 0 utf8mb4'
call check 'done', SQLDISCONNECT('g') SQLDISCONNECT('w') SQLDISCONNECT('d'), '0 0 0'
exit 0
