/* Connections: names, where the server is (host, host:port, [address]:port,
   a socket folder, a connection string), passwords kept out of traces, what
   connecting resets, and refusals. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_TEST_HOST',,'ENVIRONMENT')
port = value('PGPORT',,'ENVIRONMENT')
sockets = value('PGHOST',,'ENVIRONMENT')

call check 'disconnect before any connection', PGDISCONNECT(), 0
call check 'commit without connections', PGCOMMIT(), -22
call check 'default without connections', PGDEFAULT(), ''

/* The default name; libpq's defaults (PGHOST, PGPORT) for absent arguments. */
call check 'autocommit on', PGVARIABLE('AUTOCOMMIT', 1), 0
call check 'default name', PGCONNECT(, user, password, db) PGDEFAULT(), '0 PG'
call check 'connect resets autocommit', PGVARIABLE('AUTOCOMMIT'), 0
call check 'second default name', PGCONNECT(, user, password, db) PGCA.INTERRM,,
  '-20 DABREL-20: connection already open with name "PG".'
call check 'over the socket', PGCOMMAND('a', 'select current_user as u, current_database() as d,',
  "coalesce(inet_client_addr()::text, 'socket') as c, current_setting('client_encoding') as e") a.u.1 a.d.1 a.c.1 a.e.1,,
  '0' user db 'socket UTF8'
call check 'dbms', PGGETINFO(, 'DBMSNAME') PGGETINFO(, 'SUPPORTSTRANSACTIONS'), 'PostgreSQL 1'
call PGCOMMAND 'v', 'show server_version'
call check 'dbmsversion', PGGETINFO('PG', 'DBMSVERSION'), v.server_version.1
call check 'describecolumns', PGGETINFO(, 'DESCRIBECOLUMNS'), 'NAME TYPE SIZE PRECISION SCALE NULLABLE PRIMARYKEY BLOB'
call check 'drop default', PGDISCONNECT('PG'), 0

/* Where the server is. */
forms = host'~127.0.0.1|'host':'port'~127.0.0.1|[127.0.0.1]:'port'~127.0.0.1|'sockets'~socket' ||,
  '|host='host 'port='port'~127.0.0.1|postgresql://'host':'port'~127.0.0.1'
do while forms \= ''
  parse var forms where '~' reached '|' forms
  call check 'host' where, PGCONNECT('w', user, password, db, where),
    PGCOMMAND('a', "select coalesce(host(inet_client_addr()), 'socket') as c") a.c.1 PGDISCONNECT('w'), '0 0' reached 0
end
call check 'a connection string names it all', PGCONNECT('w', , , , 'host='host 'port='port 'user='user,
  'password='Quoted(password) 'dbname='db) PGCOMMAND('a', 'select current_database() as d') a.d.1 PGDISCONNECT('w'),,
  '0 0' db '0'
call check 'arguments win over the string', PGCONNECT('w', user, password, db, 'dbname=postgres host='host),
  PGCOMMAND('a', 'select current_database() as d') a.d.1 PGDISCONNECT('w'), '0 0' db '0'
ports = '0 65536 x 12a'
do i = 1 to words(ports)
  call check 'port' word(ports, i), PGCONNECT('w', user, password, db, host':'word(ports, i)) PGCA.INTERRM,,
    '-65 DABREL-65: port "'word(ports, i)'" in host "'host':'word(ports, i)'" is not a number from 1 to 65535.'
end
call check 'nobody listens', PGCONNECT('w', user, password, db, '::1') PGCA.SQLSTATE, '-1 08006'
call check 'not registered', PGDEFAULT('w'), -21

/* A wrong password: -1 with the server's message; nothing is registered. */
call check 'wrong password', PGCONNECT('bad', user, 'wrong'password, db, host) PGCA.SQLCODE PGCA.NATIVECODE, '-1 -1 0'
call check 'its message', pos('password authentication failed for user "'user'"', PGCA.SQLERRM) > 0, 1
call check 'no such database', PGCONNECT('bad', user, password, 'nosuch_db') (pos('"nosuch_db"', PGCA.SQLERRM) > 0), '-1 1'
call check 'not registered', PGDEFAULT('bad'), -21

/* Names are case-insensitive and cut to 63 characters. */
long = copies('n', 63)
call check 'long name', PGCONNECT(long'tail', user, password, db) PGDEFAULT(), '0' translate(long)
call check 'same 63 characters', PGCONNECT(long'other', user, password, db), -20
call check 'found by its first 63', PGDISCONNECT(long'xyz'), 0
call check 'two', PGCONNECT('one', user, password, db) PGCONNECT(' two', user, password, db) PGDEFAULT(), '0 0 TWO'
call check 'select by name', PGDEFAULT('ONE') PGDEFAULT(), '0 ONE'
call check 'unknown name', PGDEFAULT('nosuch') PGCA.INTERRM, '-21 DABREL-21: connection "NOSUCH" is not open.'

/* Passwords never reach a trace: the argument shows as ********, a password
   in a connection string likewise. */
call check 'trace to a file', PGVARIABLE('DEBUGFILE', 'trace.log') PGVARIABLE('DEBUG', 3), '0 0'
call PGCONNECT 't1', user, password, db
call PGCONNECT 't2', , , , 'host='host 'port='port 'user='user 'password='Quoted(password) 'dbname='db
call PGCONNECT 't3', , , , 'postgresql://'user':'password'@'host':'port'/'db'?password='password
call PGVARIABLE 'DEBUG', 0
call PGVARIABLE 'DEBUGFILE', 'stderr'
trace = charin('trace.log', 1, chars('trace.log'))
call check 'traced', pos('PGCONNECT', trace) > 0 & pos('********', trace) > 0, 1
call check 'no password in it', pos(password, trace), 0
call check 'connected all the same', PGDISCONNECT('t1') PGDISCONNECT('t2') PGDISCONNECT('t3'), '0 0 0'
call check 'done', PGDISCONNECT('one') PGDISCONNECT('two') PGDEFAULT(), '0 0 '
exit 0

/* A value quoted for a connection string: in single quotes, with quotes and
   backslashes escaped by a backslash. */
Quoted: procedure
  parse arg text
  quoted = ''
  do i = 1 to length(text)
    c = substr(text, i, 1)
    if c = "'" | c = '\' then quoted = quoted'\'
    quoted = quoted || c
  end
  return "'"quoted"'"
