/* The private MariaDB server that requires TLS: a connection that verifies
   the server's certificate against the private authority is encrypted; one in
   clear is refused over TCP (a socket counts as secure), and so is one that
   trusts another authority, or that verifies while the server presents a
   certificate made out to another name, one signed by another authority or
   one revoked. The user tlsclient must show its certificate as well. The
   script has the server of its own (mysql-tls.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TLS_USER',,'ENVIRONMENT')
password = value('DABREL_TLS_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TLS_DATABASE',,'ENVIRONMENT')
address = value('DABREL_TLS_HOST',,'ENVIRONMENT')':'value('DABREL_TLS_PORT',,'ENVIRONMENT')
server = 'host='address
ca = 'ssl-ca='value('TLS_TEST_CA',,'ENVIRONMENT')
client = 'ssl-cert='value('TLS_TEST_CLIENT_CERT',,'ENVIRONMENT') 'ssl-key='value('TLS_TEST_CLIENT_KEY',,'ENVIRONMENT')
control = '"'value('TLS_TEST_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('TLS_TEST_DIR',,'ENVIRONMENT')'"'

call check 'verified', SQLCONNECT('c', user, password, db, server ca), 0
call check 'encrypted', SQLGETINFO('c', 'ENCRYPTED') left(SQLGETINFO('c', 'TLSVERSION'), 5), '1 TLSv1'
call check 'the server requires it', SQLCOMMAND('s', 'select @@require_secure_transport as r') s.r.1, '0 1'
call check 'in clear', Connect(address) SQLCA.NATIVECODE, '-1 1045'
call check 'through the socket', Connect(value('DABREL_TLS_SOCKET',,'ENVIRONMENT')), 0
call check 'a folder of authorities', Connect(server 'ssl-capath='value('TLS_TEST_CAPATH',,'ENVIRONMENT')), 0
call check 'another authority trusted', Connect(server 'ssl-ca='value('TLS_TEST_OTHER_CA',,'ENVIRONMENT')),
  SQLCA.NATIVECODE, '-1 2026'
call check 'its fingerprint', Connect(server ca 'ssl-fp='value('TLS_TEST_SERVER_SHA1',,'ENVIRONMENT')), 0
call check 'a certificate for the user', Connect(server ca client, 'tlsclient', password), 0
call check 'no certificate for it', Connect(server ca, 'tlsclient', password) SQLCA.NATIVECODE, '-1 1045'

call check 'serve a wrong name', Serve('wrong-name'), 0
call check 'name verified', Connect(server ca) SQLCA.NATIVECODE, '-1 2026'
call check 'not verified', Connect(server ca 'ssl-verify-server-cert=0'), 0
call check 'serve another authority''s', Serve('other-ca'), 0
call check 'chain verified', Connect(server ca) SQLCA.NATIVECODE, '-1 2026'
call check 'serve a revoked one', Serve('revoked'), 0
call check 'with the revocation list', Connect(server ca 'ssl-crl='value('TLS_TEST_CRL',,'ENVIRONMENT')),
  SQLCA.NATIVECODE, '-1 2026'
call check 'without it', Connect(server ca), 0
call check 'serve the right one again', Serve('server'), 0
call check 'with the revocation list', Connect(server ca 'ssl-crl='value('TLS_TEST_CRL',,'ENVIRONMENT')), 0
call check 'done', SQLDISCONNECT('c'), 0
exit 0

/* Connects to HOST as the test user, or as the user and password given, and
   closes the connection again; the connect's result. */
Connect: procedure expose user password db SQLCA.
  parse arg host
  who = user
  secret = password
  if arg(2, 'E') then parse arg , who, secret
  status = SQLCONNECT('t', who, secret, db, host)
  if status = 0 then call SQLDISCONNECT 't'
  return status

/* Makes the server present the certificate NAME; 0 once it does. */
Serve: procedure expose control folder
  parse arg name
  control 'serve' folder name
  return rc
