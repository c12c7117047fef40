/* Connections as pelmar makes them: libpq's defaults, where the server is
   (host, host:port, [address]:port, a socket folder, a connection string),
   passwords of every form kept out of traces and the status stem, and
   libpq's refusals. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_TEST_HOST',,'ENVIRONMENT')
port = value('PGPORT',,'ENVIRONMENT')
sockets = value('PGHOST',,'ENVIRONMENT')

/* libpq's defaults (PGHOST, PGPORT) for absent arguments. */
call check 'default name', PGCONNECT(, user, password, db) PGDEFAULT(), '0 PG'
call check 'over the socket', PGCOMMAND('a', 'select current_user as u, current_database() as d,',
  "coalesce(inet_client_addr()::text, 'socket') as c, current_setting('client_encoding') as e") a.u.1 a.d.1 a.c.1 a.e.1,,
  '0' user db 'socket UTF8'
call PGCOMMAND 'v', 'show server_version'
call check 'dbmsversion', PGGETINFO('PG', 'DBMSVERSION'), v.server_version.1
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
call check 'nobody listens', PGCONNECT('w', user, password, db, '::1') PGCA.SQLSTATE, '-1 08006'
call check 'not registered', PGDEFAULT('w'), -21

/* A database that is not there: -1 with libpq's message naming it. */
call check 'no such database', PGCONNECT('bad', user, password, 'nosuch_db') (pos('"nosuch_db"', PGCA.SQLERRM) > 0), '-1 1'
call check 'not registered', PGDEFAULT('bad'), -21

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
  '|postgresql://'host':'port'/'db'?user='user'&PassWord=Sekr1tF%2x~Sekr1tF~-1',
  '|postgresql://'host':'port'/'db'?user='user'&pass%77ord=Sekr1tG~Sekr1tG~-1'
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
