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

/* Names are case-insensitive and kept whole up to 255 characters: two that
   agree in their first 63 are two connections, a longer one is refused. */
long = copies('n', 63)
call check 'long name', PGCONNECT(long'tail', user, password, db) PGDEFAULT(), '0' translate(long'tail')
call check 'same 63 characters', PGCONNECT(long'other', user, password, db) PGDEFAULT(), '0' translate(long'other')
call check 'found whole', PGDISCONNECT(long'tail') PGDISCONNECT(long'other'), '0 0'
call check 'too long', PGCONNECT(copies('n', 256), user, password, db) PGCA.INTERRM,,
  '-6 DABREL-06: identifier is too long; max length is 255'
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

/* Every form a password may take, also those libpq refuses, and libpq's
   messages that repeat part of the text: no trace (calls, variables,
   internal routines) and no status variable shows the secret. Each case:
   the host argument, the secret, the result. */
cases = 'host='host 'port='port 'PASSWORD=Sekr1tA dbname='db'~Sekr1tA~-1',
  '|host='host 'port='port 'user='user 'password='Quoted(password) 'Password=Sekr1tB dbname='db'~Sekr1tB~-1',
  '|host='host 'port='port 'user='user 'password='Quoted(password) 'sslpassword=pw2secret dbname='db'~pw2secret~0',
  '|host='host 'port='port 'password Sekr1tC~Sekr1tC~-1',
  "|host="host "port="port "password='never closed Sekr1tD~Sekr1tD~-1",
  '|postgresql://'user':pw6/secret@'host':'port'/'db'~pw6/secret~-1',
  '|postgresql://'user':pw4%zzsecret@'host':'port'/'db'~pw4%zzsecret~-1',
  '|POSTGRESQL://'user':Sekr1tE@'host'~Sekr1tE~-1',
  '|postgresql://'host':'port'/'db'?user='user'&PassWord=Sekr1tF%2x~Sekr1tF~-1'
call PGVARIABLE 'DEBUGFILE', 'secrets.log'
call PGVARIABLE 'DEBUG', 7
shown = ''
n = 0
do while cases \= ''
  parse var cases where '~' secret.n '~' expected '|' cases
  got = PGCONNECT('s', , , , where)
  call check 'form' n 'result', got, strip(expected)
  shown = shown PGCA.SQLERRM PGCA.SQLTEXT PGCA.INTERRM
  if got = 0 then call PGDISCONNECT 's'
  n = n + 1
end
call PGVARIABLE 'DEBUG', 0
call PGVARIABLE 'DEBUGFILE', 'stderr'
trace = charin('secrets.log', 1, chars('secrets.log'))
call check 'the forms were traced', pos('PGCONNECT', trace) > 0 & pos('SetSQLCA', trace) > 0, 1
do i = 0 to n - 1
  call check 'form' i 'not in the trace', pos(secret.i, trace), 0
  call check 'form' i 'not in the status', pos(secret.i, shown), 0
end
call check 'libpq said why', pos('invalid percent-encoded token: "********"', trace) > 0, 1

/* A failed connect keeps every line libpq wrote: one for each host tried. */
call check 'two hosts', PGCONNECT('w', user, password, db, 'host='host','host 'port=1,2'), -1
call check 'both tried', pos('port 1 failed', PGCA.SQLERRM) > 0 & pos('port 2 failed', PGCA.SQLERRM) > 0, 1
call check 'on lines of their own', pos('0a'x, PGCA.SQLERRM) > 0 & right(PGCA.SQLERRM, 1) \= '0a'x, 1

/* A NUL byte in any argument is refused before libpq could cut the text at it. */
arguments = 'user password database host'
do i = 1 to words(arguments)
  a.1 = user; a.2 = password; a.3 = db; a.4 = host
  a.i = a.i || '00'x || 'tail'
  call check 'NUL in the' word(arguments, i), PGCONNECT('z', a.1, a.2, a.3, a.4) PGCA.INTERRM,,
    '-67 DABREL-67: the' word(arguments, i) 'argument holds a NUL byte'
  call check 'not connected' i, PGDEFAULT('z'), -21
end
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
