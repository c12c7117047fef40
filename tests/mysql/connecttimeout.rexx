/* CONNECTTIMEOUT: how long a new connection waits for a server that does not answer. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'default', SQLVARIABLE('CONNECTTIMEOUT'), 0
call check 'not a number', SQLVARIABLE('CONNECTTIMEOUT', '-1'), -7
call check 'two seconds', SQLVARIABLE('CONNECTTIMEOUT', 2), 0
call check 'read back', SQLVARIABLE('CONNECTTIMEOUT'), 2

/* A listener that accepts connections and never speaks, for five seconds. The
   client library reads MYSQL_TCP_PORT once, when it starts: before the first
   connection. */
'perl -MIO::Socket::INET -e ''$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", Listen => 5)',
  'or die; open F, ">port.txt"; print F $s->sockport; close F; sleep 5'' &'
do 100 while lines('port.txt') = 0; 'sleep 0.05'; end
port = linein('port.txt')
call value 'MYSQL_TCP_PORT', port, 'ENVIRONMENT'
call time 'R'
call check 'silent server', SQLCONNECT('silent', user, password, db, '127.0.0.1'), -1
elapsed = time('E')
call check 'gave up after the timeout', elapsed >= 1.5 & elapsed < 4.5, 1
call check 'the library says why', SQLCA.SQLERRM \= '', 1
call check 'a server that answers', SQLCONNECT('ok', user, password, db), 0
call check 'and serves', SQLCOMMAND('select 1 as one') SQL..ONE.1, '0 1'
exit 0
