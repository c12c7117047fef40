/* Host lists and key=value words: servers tried in order, a silent one
   passed over within CONNECTTIMEOUT, every server's error named when none
   answers; TLS asked for is required; words that are no words refused. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TEST_HOST',,'ENVIRONMENT')
port = value('MYSQL_TCP_PORT',,'ENVIRONMENT')
socket = value('MYSQL_UNIX_PORT',,'ENVIRONMENT')
reached = 'select substring_index(current_user(), ''@'', -1) as h'

/* The first server that answers; nobody listens on port 1. */
lists = host':1,'host':'port'~'host ||,
  '|'host':1,'socket'~localhost' ||,
  '|host='host':1,'host' port='port'~'host ||,
  '|host=localhost socket='socket'~localhost' ||,
  '|host = '''host':'port''' charset=utf8mb4~'host
do while lists \= ''
  parse var lists where '~' seen '|' lists
  call check where, SQLCONNECT('l', user, password, db, where) SQLCOMMAND('w', reached) w.h.1 SQLDISCONNECT('l'),,
    '0 0' seen '0'
end

/* None answers: each server with its error, the last one's number. */
call check 'none answers', SQLCONNECT('l', user, password, db, host':1,'host':2'), -1
parse value SQLCA.SQLERRM with first '; ' second
refused = 'Can''t connect to server on '''host''''
call check 'every server named', left(first, length(host) + 4 + length(refused)),
  left(second, length(host) + 4 + length(refused)), host':1:' refused host':2:' refused
call check 'its number', SQLCA.SQLCODE SQLCA.NATIVECODE, '-1 2002'
call check 'one server: its message alone', SQLCONNECT('l', user, password, db, host':1'),
  left(SQLCA.SQLERRM, length(refused)), '-1' refused

/* A server that accepts the connection and never speaks is passed over when
   CONNECTTIMEOUT expires. */
'perl -MIO::Socket::INET -e ''$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", Listen => 5)',
  'or die; open F, ">silent.txt"; print F $s->sockport; close F; sleep 8'' &'
do 100 while lines('silent.txt') = 0; 'sleep 0.05'; end
silent = linein('silent.txt')
call SQLVARIABLE 'CONNECTTIMEOUT', 1
call time 'R'
call check 'silent server passed over', SQLCONNECT('l', user, password, db, host':'silent','host':'port), 0
elapsed = time('E')
call check 'within the timeout', elapsed >= 0.8 & elapsed < 3, 1
call check 'on the next server', SQLCOMMAND('select 1 as one') SQL..ONE.1 SQLDISCONNECT('l'), '0 1 0'
call check 'both silent', SQLCONNECT('l', user, password, db, host':'silent','host':'silent), -1
call check 'the handshake named twice', countStr(host':'silent': Lost connection', SQLCA.SQLERRM), 2
call SQLVARIABLE 'CONNECTTIMEOUT', 0

/* TLS asked for is required: this server offers none, so no word gives a
   connection in clear. */
tls = 'ssl-ca=/nonexistent/ca.pem|ssl-verify-server-cert=0|ssl-verify-server-cert=1|ssl-fp=00:11|tls-version=TLSv1.3'
do while tls \= ''
  parse var tls word '|' tls
  call check word, SQLCONNECT('t', user, password, db, 'host='host 'port='port word) SQLCA.NATIVECODE, '-1 2026'
end
call check 'in clear', SQLCONNECT('c', user, password, db, host) SQLGETINFO('c', 'ENCRYPTED'),
  '['SQLGETINFO('c', 'TLSVERSION')']' SQLDISCONNECT('c'), '0 0 [] 0'

/* What the words cannot be. */
bad = 'password=x~"password" is not one of its words' ||,
  '|db1 port=3307~"db1" has no "=" after it' ||,
  '|host=a ssl-ca=''/x~the quoted value of "ssl-ca" has no closing quote' ||,
  '|ssl-ca=~"ssl-ca" has no value' ||,
  '|ssl-verify-server-cert=yes~"ssl-verify-server-cert" is 1 or 0, not "yes"' ||,
  '|host=a,,b~host list "a,,b" has an empty entry'
do while bad \= ''
  parse var bad where '~' problem '|' bad
  call check where, SQLCONNECT('b', user, password, db, where) SQLCA.INTERRM, '-68 DABREL-68: host argument:' problem'.'
end
call check 'a port word', SQLCONNECT('b', user, password, db, 'host=a port=x') SQLCA.INTERRM,,
  '-65 DABREL-65: port "x" in host "port=x" is not a number from 1 to 65535.'
call check 'nothing registered', SQLDEFAULT('b') SQLDEFAULT('t') SQLDEFAULT('l'), '-21 -21 -21'
exit 0
