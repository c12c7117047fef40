/* Empty arguments leave libpq's own lookup in charge (PGHOST, PGUSER,
   PGPASSWORD, PGDATABASE, PGSERVICE with its file, the password file); host
   lists in the form of the MySQL programs; what new sessions get. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_TEST_HOST',,'ENVIRONMENT')
port = value('PGPORT',,'ENVIRONMENT')
sockets = value('PGHOST',,'ENVIRONMENT')
seen = 'select current_user as u, current_database() as d, coalesce(host(inet_client_addr()), ''socket'') as c'

/* The environment. */
call value 'PGUSER', user, 'ENVIRONMENT'
call value 'PGPASSWORD', password, 'ENVIRONMENT'
call value 'PGDATABASE', db, 'ENVIRONMENT'
call check 'environment', PGCONNECT('e') PGCOMMAND('a', seen) a.u.1 a.d.1 a.c.1 PGDISCONNECT('e'),,
  '0 0' user db 'socket 0'
call value 'PGHOST', host, 'ENVIRONMENT'
call check 'PGHOST', PGCONNECT('e', '', '', '', '') PGCOMMAND('a', seen) a.c.1 PGDISCONNECT('e'), '0 0' host '0'
call value 'PGHOST', sockets, 'ENVIRONMENT'
call value 'PGPASSWORD', '', 'ENVIRONMENT'
call check 'no password anywhere', PGCONNECT('e') PGCA.SQLSTATE, '-1 08006'

/* The password file, readable by its owner only. */
call PrivateFile 'pgpass', '*:*:*:'user':'Escaped(password)
call value 'PGPASSFILE', directory()'/pgpass', 'ENVIRONMENT'
call check 'password file', PGCONNECT('e') PGCOMMAND('a', seen) a.u.1 PGDISCONNECT('e'), '0 0' user '0'
call check 'over TCP too', PGCONNECT('e', , , , host) PGCOMMAND('a', seen) a.c.1 PGDISCONNECT('e'), '0 0' host '0'
'chmod 644 pgpass'
call check 'a file others may read is not', PGCONNECT('e', , , , host) PGCA.SQLSTATE, '-1 08006'
'chmod 600 pgpass'

/* Host lists: the first server that answers; nobody listens on port 1. */
lists = host':1,'host':'port'~'host'|'host':1,'sockets'~socket|[::1]:1,'host'~'host
do while lists \= ''
  parse var lists where '~' reached '|' lists
  call check where, PGCONNECT('l', user, , db, where) PGCOMMAND('a', seen) a.c.1 PGDISCONNECT('l'), '0 0' reached '0'
end
call check 'none answers', PGCONNECT('l', user, , db, host':1,'host':2') PGCA.SQLSTATE, '-1 08006'
refused = 'connection to server at "'host'", port N failed: Connection refused'
call check 'every server named', (pos(changestr('N', refused, 1), PGCA.SQLERRM) = 1),
  (pos('0a'x || changestr('N', refused, 2), PGCA.SQLERRM) > 0), '1 1'
call check 'a connection string with lists', PGCONNECT('l', user, , db, 'host='host','host 'port=1,'port,
  'target_session_attrs=read-write') PGDISCONNECT('l'), '0 0'
call check 'an empty entry', PGCONNECT('l', user, , db, host',,'host) PGCA.INTERRM,,
  '-68 DABREL-68: host argument: host list "'host',,'host'" has an empty entry.'

/* What new sessions get: INITCOMMAND, keepalive probes after READTIMEOUT. */
call check 'init command', PGVARIABLE('INITCOMMAND', 'set application_name = ''nightly''') PGVARIABLE('READTIMEOUT', 20),
  PGCONNECT('n', user, , db, host), '0 0 0'
call check 'it ran', PGCOMMAND('a', "select current_setting('application_name') as n") a.n.1, '0 nightly'
'ss -tnoH state established dst' host':'port '| grep -o "keepalive,[0-9.]*m\?s" > probes.txt'
probes = linein('probes.txt'); call stream 'probes.txt', 'c', 'close'
parse var probes 'keepalive,' wait 's'
if right(wait, 1) = 'm' then wait = left(wait, length(wait) - 1) / 1000
call check 'probes within the timeout', datatype(wait, 'N') & wait <= 10, 1
call check 'not encrypted', PGGETINFO('n', 'ENCRYPTED') '['PGGETINFO('n', 'TLSVERSION')']', '0 []'
call check 'a failing one', PGVARIABLE('INITCOMMAND', 'set nonsense') PGCONNECT('f', user, , db) PGCA.SQLSTATE, '0 -1 42601'
call check 'not registered', PGDEFAULT('f'), -21
call PGVARIABLE 'INITCOMMAND', ''
/* A service of the service file names the rest (last: Regina cannot take a
   variable out of the environment, and libpq reads an empty PGSERVICE). */
call value 'PGUSER', '', 'ENVIRONMENT'
call value 'PGDATABASE', '', 'ENVIRONMENT'
call lineout 'services', '[nightly]'
call lineout 'services', 'host='host
call lineout 'services', 'port='port
call lineout 'services', 'user='user
call lineout 'services', 'dbname='db
call lineout 'services'
call value 'PGSERVICEFILE', directory()'/services', 'ENVIRONMENT'
call value 'PGSERVICE', 'nightly', 'ENVIRONMENT'
call check 'service', PGCONNECT('s') PGCOMMAND('a', seen) a.u.1 a.d.1 a.c.1 PGDISCONNECT('s'), '0 0' user db host '0'
call check 'arguments win over it', PGCONNECT('s', , , 'postgres') PGCOMMAND('a', seen) a.d.1 PGDISCONNECT('s'),,
  '0 0 postgres 0'

exit 0

/* A field of the password file: backslashes and colons escaped. */
Escaped: procedure
  parse arg text
  out = ''
  do i = 1 to length(text)
    c = substr(text, i, 1)
    if c = '\' | c = ':' then out = out'\'
    out = out || c
  end
  return out
