/* Immediate statements as only PostgreSQL has them: every byte of a bytea,
   text in the server's encoding, a NUL byte in a text refused, COPY with the
   client's side refused with its reason. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT(, user, password, db), 0
call check 'every byte', PGCOMMAND('v', "select decode(string_agg(lpad(to_hex(g), 2, '0'), ''), 'hex') as v",
  "from generate_series(0, 255) g") (v.v.1 == xrange('00'x, 'ff'x)), '0 1'
call check 'utf-8 text', PGCOMMAND('v', "select 'C'||chr(244)||'te' as v") c2x(v.v.1), '0 43C3B47465'

call check 'keyed table', PGCOMMAND('create table k (id int primary key, v varchar(5) not null)'),
  PGCOMMAND("insert into k values (1, 'a')") PGCOMMIT(), '0 0 0'
call check 'NUL byte in a text', PGCOMMAND('select 1'||'00'x||'; drop table k') PGCA.SQLSTATE, '-1 22021'
call check 'table kept', PGCOMMAND('select count(*) as n from k') PG..N.1, '0 1'

/* COPY with the client's side is refused with its reason, and the connection
   takes the next statement: one statement or several, prepared or not. */
copies = 'copy k to stdout|copy k from stdin|select 1; copy k to stdout'
do while copies \= ''
  parse var copies text '|' copies
  call check text, PGCOMMAND(text) PGCA.SQLSTATE PGCA.SQLERRM,,
    '-1 0A000 COPY to or from the client is not supported; use a file on the server'
  call check text 'then', PGROLLBACK() PGCOMMAND('select count(*) as n from k') PG..N.1, '0 0 1'
end
call check 'prepared copy', PGPREPARE('cp', 'copy k to stdout') PGEXECUTE('cp') PGCA.SQLSTATE PGROLLBACK(),,
  '0 -1 0A000 0'
call check 'after the copies', PGCOMMAND('select 2 as two') PG..TWO.1, '0 2'
call check 'done', PGDISCONNECT(), 0
exit 0
