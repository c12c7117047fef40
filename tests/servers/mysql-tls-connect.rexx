/* What a job gets from a server that requires TLS: a refusal in clear that
   says TLS may be required, TLS from an option file verified (chain and
   name) unless the file says otherwise, the host argument's words over the
   file's, encryption per connection in its information, TLS through a host
   list. The script has the server of its own (mysql-tls-connect.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TLS_USER',,'ENVIRONMENT')
password = value('DABREL_TLS_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TLS_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TLS_HOST',,'ENVIRONMENT')
address = host':'value('DABREL_TLS_PORT',,'ENVIRONMENT')
ca = value('TLS_TEST_CA',,'ENVIRONMENT')
otherca = value('TLS_TEST_OTHER_CA',,'ENVIRONMENT')
control = '"'value('TLS_TEST_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('TLS_TEST_DIR',,'ENVIRONMENT')'"'
'mkdir -p home'
call value 'HOME', directory()'/home', 'ENVIRONMENT'

/* In clear: refused with the server's words, and the reason it may have. */
call check 'in clear', SQLCONNECT('c', user, password, db, address) SQLCA.NATIVECODE, '-1 1045'
call check 'says TLS may be required', SQLCA.SQLERRM,,
  "Access denied for user '"user"'@'"host"' (using password: YES); the connection was not encrypted, and a",
  "server that requires TLS refuses a connection in clear so: give the host argument's TLS words (ssl-ca=...)"
call check 'a wrong password over TLS', SQLCONNECT('c', user, 'wrong', db, 'host='address 'ssl-ca='ca),
  pos('not encrypted', SQLCA.SQLERRM), '-1 0'

/* Each connection's encryption: one over TLS, one through the socket. */
call check 'over TLS', SQLCONNECT('t', user, password, db, 'host='address 'ssl-ca='ca 'tls-version=TLSv1.2'), 0
call check 'through the socket', SQLCONNECT('s', user, password, db, value('DABREL_TLS_SOCKET',,'ENVIRONMENT')), 0
call check 'each its own', SQLGETINFO('t', 'ENCRYPTED') SQLGETINFO('t', 'TLSVERSION') '|',
  SQLGETINFO('s', 'ENCRYPTED') '['SQLGETINFO('s', 'TLSVERSION')']', '1 TLSv1.2 | 0 []'
call check 'the server agrees', SQLDEFAULT('t') SQLCOMMAND('v', "show session status like 'Ssl_version'"),
  v.value.1, '0 0 TLSv1.2'
call SQLDISCONNECT 't'; call SQLDISCONNECT 's'
call check 'through a host list', SQLCONNECT('l', user, password, db, 'host='host':1,'address 'ssl-ca='ca),
  SQLGETINFO('l', 'ENCRYPTED') SQLDISCONNECT('l'), '0 1 0'

/* TLS named in an option file alone: verified, chain and name. */
call PrivateFile 'home/.my.cnf', '[client]', 'ssl-ca='ca
call check 'TLS from the file', SQLCONNECT('f', user, password, db, address) SQLGETINFO('f', 'ENCRYPTED'),
  SQLDISCONNECT('f'), '0 1 0'
call check 'a wrong name served', Serve('wrong-name'), 0
call check 'refused for its name', SQLCONNECT('f', user, password, db, address) SQLCA.NATIVECODE, '-1 2026'
call check 'the words say not to verify', SQLCONNECT('f', user, password, db, 'host='address,
  'ssl-verify-server-cert=0') SQLGETINFO('f', 'ENCRYPTED') SQLDISCONNECT('f'), '0 1 0'
call PrivateFile 'home/.my.cnf', '[client]', 'ssl-ca='ca, 'ssl-verify-server-cert=0'
call check 'the file says not to verify', SQLCONNECT('f', user, password, db, address),
  SQLGETINFO('f', 'ENCRYPTED') SQLDISCONNECT('f'), '0 1 0'
call check 'the right one served', Serve('server'), 0

/* The words win over the file's TLS options. */
call PrivateFile 'home/.my.cnf', '[client]', 'ssl-ca='otherca
call check 'the file trusts another authority', SQLCONNECT('f', user, password, db, address) SQLCA.NATIVECODE,,
  '-1 2026'
call check 'the words the right one', SQLCONNECT('f', user, password, db, 'host='address 'ssl-ca='ca),
  SQLGETINFO('f', 'ENCRYPTED') SQLDISCONNECT('f'), '0 1 0'
exit 0

/* Makes the server present the certificate NAME; 0 once it does. */
Serve: procedure expose control folder
  parse arg name
  control 'serve' folder name
  return rc
