/* The option files a mysql client reads: groups [client] and the program's
   own, under what the script gives; MYSQL_HOST when nothing names a host; a
   file anyone may change is refused; TLS asked for in a file is required. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TEST_HOST',,'ENVIRONMENT')
program = word(SQLVARIABLE('VERSION'), 1)
other = 'dabrel'; if program = 'dabrel' then other = 'tamvor'
home = directory()'/home'
'mkdir -p home'
call value 'HOME', home, 'ENVIRONMENT'
seen = 'select current_user() as u, database() as d'

/* The password and the user from [client], the database from the
   program's group; the other program's group is not read. */
call PrivateFile 'home/.my.cnf', '[client]', 'user='user, 'password="'Escaped(password)'"', '[' || program || ']', 'database='db,,
  '[' || other || ']', 'database=nosuch_db', 'user=nobody'
call check 'from the files', SQLCONNECT('f') SQLCOMMAND('a', seen) a.u.1 a.d.1, '0 0' user'@localhost' db
call check 'arguments win', SQLCONNECT('g', , , 'information_schema') SQLCOMMAND('a', seen) a.d.1, '0 0 information_schema'
call check 'a password given wins', SQLCONNECT('h', , 'wrong') SQLCA.NATIVECODE, '-1 1045'
call check 'a host given wins', SQLCONNECT('i', , , , host) SQLCOMMAND('a', seen) a.u.1, '0 0' user'@'host
call SQLDISCONNECT 'f'; call SQLDISCONNECT 'g'; call SQLDISCONNECT 'i'

/* MYSQL_HOST when neither the argument nor a file names a host; a file's
   host wins over it. */
call value 'MYSQL_HOST', host, 'ENVIRONMENT'
call check 'MYSQL_HOST', SQLCONNECT('m') SQLCOMMAND('a', seen) a.u.1 SQLDISCONNECT('m'), '0 0' user'@'host '0'
call PrivateFile 'home/.my.cnf', '[client]', 'user='user, 'password="'Escaped(password)'"', 'host=localhost'
call check 'the file over MYSQL_HOST', SQLCONNECT('m') SQLCOMMAND('a', seen) a.u.1 SQLDISCONNECT('m'),,
  '0 0' user'@localhost 0'
call value 'MYSQL_HOST', '', 'ENVIRONMENT'

/* A host list in a file, in the form of the host argument. */
port = value('MYSQL_TCP_PORT',,'ENVIRONMENT')
call PrivateFile 'home/.my.cnf', '[client]', 'user='user, 'password="'Escaped(password)'"', '[' || program || ']',,
  'host='host':1,'host':'port
call check 'a list in the file', SQLCONNECT('l') SQLCOMMAND('a', seen) a.u.1 SQLDISCONNECT('l'), '0 0' user'@'host '0'
call PrivateFile 'home/.my.cnf', '[client]', 'user='user, 'host='host':1,'host':2'
call check 'each of its servers named', SQLCONNECT('l') (pos(host':1: ', SQLCA.SQLERRM) = 1),
  (pos('; 'host':2: ', SQLCA.SQLERRM) > 0), '-1 1 1'

/* A file that anyone may change could send the password anywhere. */
'chmod 666 home/.my.cnf'
call check 'writable by anyone', SQLCONNECT('w') SQLCA.INTERRM,,
  '-69 DABREL-69: option file "'home'/.my.cnf" may be changed by anyone, so it is not read: make it writable by',
  'its owner only.'
'chmod 600 home/.my.cnf'

/* TLS asked for in a file: this server offers none, and the connect does
   not go on in clear. */
call PrivateFile 'home/.my.cnf', '[client]', 'user='user, 'password="'Escaped(password)'"', 'ssl-ca=/nonexistent/ca.pem'
call check 'TLS from a file', SQLCONNECT('t', , , db, host) SQLCA.NATIVECODE, '-1 2026'
call PrivateFile 'home/.my.cnf', '[client]', 'user='user, 'password="'Escaped(password)'"', 'ssl-ca=/nonexistent/ca.pem',,
  'ssl-verify-server-cert=0'
call check 'TLS without verification from a file', SQLCONNECT('t', , , db, host) SQLCA.NATIVECODE, '-1 2026'
call check 'nothing registered', SQLDEFAULT('t'), -21
exit 0

/* A value for a double-quoted option: backslashes and quotes escaped. */
Escaped: procedure
  parse arg text
  out = ''
  do i = 1 to length(text)
    c = substr(text, i, 1)
    if c = '\' | c = '"' then out = out'\'
    out = out || c
  end
  return out
