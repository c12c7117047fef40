/* Describing result columns: the server's type names, sizes from the type
   modifiers, what the table column says; statements that hold rows. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT(, user, password, db), 0
call check 'create', PGCOMMAND('create table d (id int not null primary key, name varchar(20), pic bytea,',
  'r double precision, m numeric(8,3), dt timestamp, b bigint, c char(3), t text not null, s smallint)'), 0
call check 'fill', PGCOMMAND("insert into d (id, name, t) values (1, 'one', 'a'), (2, 'two', 'b'), (3, 'three', 'c')"), 0

call check 'prepare', PGPREPARE('d', 'select id, name from d order by id'), 0
call check 'describe', PGDESCRIBE('d'), 2
call check 'names as the server gives them', d.column.name.1 d.column.name.2, 'id name'
call check 'id', d.column.type.1 d.column.nullable.1 d.column.primarykey.1 d.column.blob.1 d.column.scale.1, 'int4 0 1 0 0'
call check 'id size', d.column.size.1 d.column.precision.1, '4 4'
call check 'name', d.column.type.2 d.column.nullable.2 d.column.primarykey.2 d.column.size.2 d.column.precision.2,,
  'varchar 1 0 20 20'
counts = ''
do i = 1 to 8; a = word('NAME TYPE SIZE PRECISION SCALE NULLABLE PRIMARYKEY BLOB', i); counts = counts d.column.a.0; end
call check 'every count', counts, ' 2 2 2 2 2 2 2 2'
call check 'not run, no rows counted', PGCA.ROWCOUNT PGFETCH('d') PGCA.INTCODE, '0 -26 -26'

/* A statement that holds rows is described as it stands: fetching goes on
   where it was, and the connection still takes statements. */
call check 'open', PGOPEN('d') PGFETCH('d') d.id, '0 1 1'
call check 'describe open', PGDESCRIBE('d', 'x') x.column.name.1 x.column.type.2, '2 id varchar'
call check 'fetch goes on', PGFETCH('d') d.id, '1 2'
call check 'connection free', PGCOMMAND('select 1 as one') PG..ONE.1 PGFETCH('d', 0) d.id.1, '0 1 1 3'

/* Types, sizes and flags of every kind of column. */
call check 'types', PGPREPARE('t', 'select pic, r, m, dt, b, c, t, s from d') PGDESCRIBE('t'), '0 8'
attributes = ''
do i = 1 to 8
  attributes = attributes t.column.type.i'/'t.column.size.i'/'t.column.precision.i'/'t.column.scale.i'/' ||,
    t.column.nullable.i || t.column.blob.i
end
call check 'type names', attributes, ' bytea/0/0/0/11 float8/8/8/0/10 numeric/8/8/3/10 timestamp/8/8/0/10' ||,
  ' int8/8/8/0/10 bpchar/3/3/0/10 text/0/0/0/00 int2/2/2/0/10'
call check 'expressions', PGPREPARE('e', 'select 1 + 1 as two, $1::numeric(5,2) as p, now() as n') PGDESCRIBE('e'),
  e.column.type.1 e.column.nullable.1 e.column.primarykey.1 e.column.type.2 e.column.precision.2 e.column.scale.2,
  e.column.type.3, '0 3 int4 1 0 numeric 5 2 timestamptz'
call check 'bound types', PGPREPARE('p', 'select $1 as v') PGOPEN('p', 'BIGINT', 5) PGCLOSE('p') PGDESCRIBE('p'),
  p.column.type.1, '0 0 0 1 int8'
call check 'not a query', PGPREPARE('u', 'update d set b = 1') PGDESCRIBE('u') PGCA.INTCODE, '0 -13 -13'
call check 'still not run', PGCOMMAND('s', 'select count(*) as k from d where b = 1') s.k.1, '0 0'
call check 'bad text', PGPREPARE('x', 'select nosuch from d') PGDESCRIBE('x') PGCA.SQLSTATE, '0 -1 42703'
call check 'rollback', PGROLLBACK(), 0
call check 'no such', PGDESCRIBE('nosuch') PGCA.INTCODE, '-24 -24'
call check 'done', PGDISCONNECT(), 0
exit 0
