/* The private PostgreSQL server that takes TCP connections only through TLS:
   a client that verifies the server's certificate against the private
   authority connects encrypted; one without TLS is refused, and so is one
   that trusts another authority, or that verifies the name while the server
   presents a certificate made out to another name, or one signed by another
   authority, or one revoked. The user tlsclient comes in by its certificate
   alone. The script has the server of its own (pg-tls.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TLS_USER',,'ENVIRONMENT')
password = value('PELMAR_TLS_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TLS_DATABASE',,'ENVIRONMENT')
server = 'host='value('PELMAR_TLS_HOST',,'ENVIRONMENT') 'port='value('PELMAR_TLS_PORT',,'ENVIRONMENT')
ca = 'sslrootcert='value('TLS_TEST_CA',,'ENVIRONMENT')
otherca = 'sslrootcert='value('TLS_TEST_OTHER_CA',,'ENVIRONMENT')
crl = 'sslcrl='value('TLS_TEST_CRL',,'ENVIRONMENT')
client = 'sslcert='value('TLS_TEST_CLIENT_CERT',,'ENVIRONMENT') 'sslkey='value('TLS_TEST_CLIENT_KEY',,'ENVIRONMENT')
control = '"'value('TLS_TEST_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('TLS_TEST_DIR',,'ENVIRONMENT')'"'

call check 'verified', PGCONNECT('c', user, password, db, server 'sslmode=verify-full' ca), 0
call check 'encrypted', PGCOMMAND('s', 'select ssl, version from pg_stat_ssl where pid = pg_backend_pid()'),
  s.ssl.1 left(s.version.1, 5), '0 t TLSv1'
call check 'no TLS', Connect(server 'sslmode=disable'), -1
call check 'refused for that', pos('no encryption', PGCA.SQLERRM) > 0, 1
call check 'through the socket', Connect('host='value('PELMAR_TLS_SOCKETS',,'ENVIRONMENT') 'port='value('PELMAR_TLS_PORT',,'ENVIRONMENT')), 0
call check 'another authority trusted', Connect(server 'sslmode=verify-ca' otherca), -1
call check 'refused for that', pos('certificate verify failed', PGCA.SQLERRM) > 0, 1
call check 'a certificate for the user', Connect(server 'sslmode=verify-full' ca client, 'tlsclient', ''), 0
call check 'no certificate for it', Connect(server 'sslmode=verify-full' ca, 'tlsclient', ''), -1

call check 'serve a wrong name', Serve('wrong-name'), 0
call check 'name verified', Connect(server 'sslmode=verify-full' ca), -1
call check 'refused for that', pos('does not match host name', PGCA.SQLERRM) > 0, 1
call check 'chain only', Connect(server 'sslmode=verify-ca' ca), 0
call check 'serve another authority''s', Serve('other-ca'), 0
call check 'chain verified', Connect(server 'sslmode=verify-ca' ca), -1
call check 'serve a revoked one', Serve('revoked'), 0
call check 'with the revocation list', Connect(server 'sslmode=verify-full' ca crl), -1
call check 'without it', Connect(server 'sslmode=verify-full' ca), 0
call check 'serve the right one again', Serve('server'), 0
call check 'with the revocation list', Connect(server 'sslmode=verify-full' ca crl), 0
exit 0

/* Connects with the connection string as the test user, or as the user and
   password given, and closes the connection again; the connect's result. */
Connect: procedure expose user password db PGCA.
  parse arg string
  who = user
  secret = password
  if arg(2, 'E') then parse arg , who, secret
  status = PGCONNECT('t', who, secret, db, string)
  if status = 0 then call PGDISCONNECT 't'
  return status

/* Makes the server present the certificate NAME; 0 once it does. */
Serve: procedure expose control folder
  parse arg name
  control 'serve' folder name
  return rc
