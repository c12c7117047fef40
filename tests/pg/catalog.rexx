/* Catalog functions: tables and views of the search path, the columns of one
   table, the server's databases; names given to them are parameters, never
   text of the query; the insert id. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT(, user, password, db), 0
call check 'schema', PGCOMMAND('create schema other') PGCOMMAND('create table other.hidden (x int)'), '0 0'
call check 'tables', PGCOMMAND("create table alpha (id serial primary key, name varchar(30) not null, v numeric(6,2))"),
  PGCOMMAND("comment on column alpha.name is 'who'") PGCOMMAND('create view beta as select id from alpha'),
  PGCOMMAND("create table ""it's"" (a int)") PGCOMMIT(), '0 0 0 0 0'

call check 'all', PGTABLES() PG..TABLE_NAME.0 PG..TABLE_NAME.1 PG..TABLE_NAME.2 PG..TABLE_NAME.3, "0 3 alpha beta it's"
call check 'the rest of a row', PG..TABLE_CATALOG.1 PG..TABLE_OWNER.1 PG..TABLE_TYPE.1 PG..TABLE_TYPE.2, db 'public TABLE VIEW'
call check 'a stem', PGTABLES('t', , , 'al%') t.table_name.0 t.table_name.1, '0 1 alpha'
call check 'a type', PGTABLES('t', , , , 'view') t.table_name.0 t.table_name.1, '0 1 beta'
call check 'another schema', PGTABLES('t', , 'other') t.table_name.0 t.table_name.1 t.table_owner.1, '0 1 hidden other'
call check 'quotes are names', PGTABLES('t', , , "it's") t.table_name.1 PGTABLES('t', , , "' or ''='") t.table_name.0,,
  "0 it's 0 0"

call check 'columns', PGCOLUMNS(, , , 'alpha') PG..COLUMN_NAME.0 PG..COLUMN_NAME.1 PG..COLUMN_NAME.2 PG..COLUMN_NAME.3,,
  '0 3 id name v'
call check 'a column', PG..COLUMN_TYPE.2 PG..COLUMN_NULLABLE.2 PG..COLUMN_SIZE.2 PG..COLUMN_DESCRIPTION.2,
  PG..TABLE_NAME.2 PG..TABLE_OWNER.2, 'varchar 0 30 who alpha public'
call check 'numeric', PG..COLUMN_TYPE.3 PG..COLUMN_PRECISION.3 PG..COLUMN_SCALE.3 PG..COLUMN_NULLABLE.3, 'numeric 6 2 1'
call check 'a pattern', PGCOLUMNS('c', , , 'alpha', 'n%') c.column_name.0 c.column_name.1, '0 1 name'
call check 'quoted table', PGCOLUMNS('c', , , "it's") c.column_name.1, '0 a'
call check 'no such table', PGCOLUMNS('c', , , 'nosuch') PGCA.SQLSTATE PGCA.SQLERRM,,
  '-1 42P01 relation "nosuch" does not exist'
call check 'none in a schema', PGCOLUMNS('c', , 'other', 'alpha') PGCA.SQLERRM, '-1 relation "other.alpha" does not exist'
call check 'not in the search path', PGCOLUMNS('c', , , 'hidden') PGCOLUMNS('c', , 'other', 'hidden') c.column_name.1,,
  '-1 0 x'
call check 'the transaction goes on', PGCOMMAND('select 1'), 0
call check 'table required', Call40("PGCOLUMNS('c', , , '')"), 'SYNTAX 40'
call check 'NUL in a name', PGTABLES('t', , , 'a'||'00'x) PGCA.SQLSTATE, '-1 22021'

/* Every table of the schemas in the search path, also one hidden by a table
   of the same name in an earlier schema, each with its schema, in the search
   path's order. */
call check 'a later schema', PGCOMMAND('create schema later') PGCOMMAND('create table later.alpha (z int)'),
  PGCOMMAND('create table later.gamma (z int)') PGCOMMAND('set search_path = public, later') PGCOMMIT(), '0 0 0 0 0'
call check 'both alphas', PGTABLES('t') t.table_name.0, '0 5'
list = ''
do i = 1 to t.table_name.0; list = list t.table_owner.i'.'t.table_name.i; end
call check 'each in its schema', strip(list), "public.alpha public.beta public.it's later.alpha later.gamma"
call check 'a pattern of both', PGTABLES('t', , , 'alpha') t.table_owner.1 t.table_owner.2, '0 public later'
call check 'the visible one''s columns', PGCOLUMNS('c', , , 'alpha') c.column_name.0 c.table_owner.1, '0 3 public'
call check 'the hidden one''s', PGCOLUMNS('c', , 'later', 'alpha') c.column_name.1 c.table_owner.1, '0 z later'

call check 'databases', PGDATASOURCES('s') (s.dsn_name.0 >= 2), '0 1'
found = 0
do i = 1 to s.dsn_name.0; if s.dsn_name.i = db then found = 1; end
call check 'ours among them', found, 1

/* The insert id: lastval() of the session, -1 with the server's message
   before any sequence gave a value. */
call check 'no value yet', PGGETINSERTID() PGCA.SQLSTATE, '-1 55000'
call check 'its message', PGCA.SQLERRM, 'lastval is not yet defined in this session'
call check 'still usable', PGCOMMAND("insert into alpha (name) values ('a'), ('b')") PGGETINSERTID(), '0 2'
call check 'another', PGCOMMAND("insert into alpha (name) values ('c')") PGGETINSERTID() PGCOMMIT(), '0 3 0'
call check 'done', PGDISCONNECT(), 0
exit 0
