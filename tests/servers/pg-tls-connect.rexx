/* What a job gets from a PostgreSQL server that takes TCP only through TLS:
   encryption per connection in its information, TLS asked for through
   libpq's environment with the host-list form, the name verified. The
   script has the server of its own (pg-tls-connect.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TLS_USER',,'ENVIRONMENT')
password = value('PELMAR_TLS_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TLS_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_TLS_HOST',,'ENVIRONMENT')
address = host':'value('PELMAR_TLS_PORT',,'ENVIRONMENT')
control = '"'value('TLS_TEST_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('TLS_TEST_DIR',,'ENVIRONMENT')'"'

/* Verification asked for in libpq's environment; the host list's first
   server is down. */
call value 'PGSSLMODE', 'verify-full', 'ENVIRONMENT'
call value 'PGSSLROOTCERT', value('TLS_TEST_CA',,'ENVIRONMENT'), 'ENVIRONMENT'
call check 'verified through a host list', PGCONNECT('t', user, password, db, host':1,'address), 0
call check 'through the socket', PGCONNECT('s', user, password, db, 'host='value('PELMAR_TLS_SOCKETS',,'ENVIRONMENT'),
  'port='value('PELMAR_TLS_PORT',,'ENVIRONMENT') 'sslmode=disable'), 0
call check 'each its own', PGGETINFO('t', 'ENCRYPTED') left(PGGETINFO('t', 'TLSVERSION'), 5) '|',
  PGGETINFO('s', 'ENCRYPTED') '['PGGETINFO('s', 'TLSVERSION')']', '1 TLSv1 | 0 []'
call check 'the server agrees', PGDEFAULT('t') PGCOMMAND('v', 'select version from pg_stat_ssl',
  'where pid = pg_backend_pid()') v.version.1, '0 0' PGGETINFO('t', 'TLSVERSION')
call PGDISCONNECT 't'; call PGDISCONNECT 's'

call check 'a wrong name served', Serve('wrong-name'), 0
call check 'refused for its name', PGCONNECT('t', user, password, db, address) PGCA.SQLSTATE,
  (pos('does not match host name', PGCA.SQLERRM) > 0), '-1 08006 1'
call value 'PGSSLMODE', 'require', 'ENVIRONMENT'
call check 'encrypted without verification', PGCONNECT('t', user, password, db, address),
  PGGETINFO('t', 'ENCRYPTED') PGDISCONNECT('t'), '0 1 0'
call check 'the right one served', Serve('server'), 0
exit 0

/* Makes the server present the certificate NAME; 0 once it does. */
Serve: procedure expose control folder
  parse arg name
  control 'serve' folder name
  return rc
