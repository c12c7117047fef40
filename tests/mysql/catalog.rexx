/* Catalog functions and the insert id; patterns and table names can only
   act as a pattern and name a table. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'tables without connection', SQLTABLES(), -25
call check 'insert id without connection', MYGETINSERTID(), -25
call check 'connect', SQLCONNECT(, user, password, db), 0
call check 'insert id at first', MYGETINSERTID(), 0
names = 'a ab b a_b axb' "it's" 'we``ird'
do i = 1 to words(names)
  name = word(names, i)
  call check 'create' name, SQLCOMMAND('create table `'name'` (n int)'), 0
end

call check 'all tables', SQLTABLES(), 0
call check 'table names', SQL..TABLE_NAME.1 SQL..TABLE_NAME.2 SQL..TABLE_NAME.7 SQLCA.ROWCOUNT, 'a a_b we`ird 7'
call check 'constants', SQL..TABLE_CATALOG.1 SQL..TABLE_TYPE.1 '['SQL..TABLE_OWNER.1 SQL..TABLE_DESCRIPTION.1']',,
  db 'TABLE [ ]'
call check 'counts', SQL..TABLE_NAME.0 SQL..TABLE_CATALOG.0 SQL..TABLE_OWNER.0 SQL..TABLE_TYPE.0,
  SQL..TABLE_DESCRIPTION.0, '7 7 7 7 7'

/* The pattern: a LIKE pattern and nothing else. */
patterns = 'a%' || '09'x || 'a\_b' || '09'x || "it's" || '09'x || "x' or 1=1 or '" || '09'x || 'a\' ||,
  '09'x || "%'; show databases; --"
expected = 'a a_b ab axb' || '09'x || 'a_b' || '09'x || "it's" || '09'x || '' || '09'x || '' || '09'x || ''
do i = 1 to 6
  parse var patterns pattern '09'x patterns
  parse var expected want '09'x expected
  call check 'pattern' pattern, SQLTABLES('t', , , pattern) list(), '0' want
end
call check 'text sent', SQLCA.SQLTEXT, "SHOW FULL TABLES LIKE '%''; show databases; --'"

/* Views have the type VIEW. */
call check 'a view', SQLCOMMAND('create view vw as select n from a'), 0
call check 'listed as a view', SQLTABLES('t') t.table_name.0 t.table_name.7 t.table_type.7 t.table_type.8, '0 8 vw VIEW TABLE'
call check 'pattern of views', SQLTABLES('t', , , 'v%') t.table_name.1 t.table_type.1, '0 vw VIEW'

/* A pattern or a name is written for the session as the server reads it,
   whatever the client library believes: under SET NAMES gbk that the server
   does not report, a quote after a byte that begins a character of two, and
   a backslash that ends one. */
call check 'no report', SQLCOMMAND("SET SESSION session_track_system_variables = ''"), 0
call check 'untold gbk', SQLCOMMAND('SET NAMES gbk') SQLCOMMAND('r', 'select @@character_set_client as c') r.c.1,,
  '0 0 gbk'
call check 'a quote stays in the pattern', SQLTABLES('t', , , 'BF27'x || ' or 1 = 1 or ') list(), '0 '
call check 'a character ending in a backslash', SQLCOMMAND('create table `a' || 'BF5C'x || '` (x int)'),
  SQLTABLES('t', , , 'a' || 'BF5C'x) list(), '0 0 a' || 'BF5C'x
call check 'as a name', SQLCOLUMNS('q', , , 'a' || 'BF5C'x) q.column_name.1, '0 x'
call check 'back to utf8mb4', SQLCOMMAND('drop table `a' || 'BF5C'x || '`') SQLCOMMAND('SET NAMES utf8mb4'), '0 0'
call check 'sjis', SQLCOMMAND('SET NAMES sjis'), 0
call check 'a character ending in a backquote', SQLCOMMAND('create table `' || '8160'x || '` (y int)'),
  SQLCOLUMNS('q', , , '8160'x) q.column_name.1 q.column_name.0, '0 0 y 1'
call check 'a name ending inside a character', SQLCOLUMNS('q', , , 'x' || '81'x) SQLCA.SQLSTATE, '-1 42000'
call check 'utf8mb4 again', SQLCOMMAND('drop table `' || '8160'x || '`') SQLCOMMAND('SET NAMES utf8mb4'), '0 0'
call check 'six arguments', Call40("SQLTABLES(1, 2, 3, 4, 5, 6)"), 'SYNTAX 40'

/* Columns: the type text split into name, precision and scale. */
call check 'mytab', SQLCOMMAND('create table MyTab (id int(11) unsigned not null auto_increment primary key,',
  'price decimal(10,2), born date, seen datetime null, name varchar(20) not null)'), 0
call check 'columns', SQLCOLUMNS('c', , , 'MyTab'), 0
call check 'rows', c.column_name.0 SQLCA.ROWCOUNT, '5 5'
do i = 1 to 5
  row.i = c.column_name.i c.column_type.i c.column_precision.i c.column_scale.i c.column_size.i c.column_nullable.i
end
call check 'id', row.1 c.column_description.1, 'id int 11 0 11 0 auto_increment'
call check 'decimal', row.2 '['c.column_description.2']', 'price decimal 10 2 12 1 []'
call check 'date', row.3, 'born date 10 0 10 1'
call check 'datetime', row.4, 'seen datetime 0 0 0 1'
call check 'varchar', row.5, 'name varchar 20 0 20 0'
call check 'table as given', c.table_name.1 c.table_catalog.5 '['c.table_owner.1']', 'MyTab' db '[]'
names = 'COLUMN_NAME COLUMN_TYPE COLUMN_NULLABLE COLUMN_DESCRIPTION TABLE_CATALOG TABLE_OWNER TABLE_NAME',
  'COLUMN_SIZE COLUMN_PRECISION COLUMN_SCALE'
counts = ''
do i = 1 to words(names); n = word(names, i); counts = counts c.n.0; end
call check 'ten counts', counts, ' 5 5 5 5 5 5 5 5 5 5'
call check 'database.table', SQLCOLUMNS('q', , , db'.MyTab') q.column_name.0, '0 5'
call check 'backquote in name', SQLCOLUMNS('q', , , 'we`ird') q.column_name.1, '0 n'
call check 'backquote cannot end the name', SQLCOLUMNS('q', , , 'MyTab` FROM `'db), -1
call check 'period cannot hide', SQLCOLUMNS('q', , , 'MyTab`.`x'), -1
/* A name is one name unless an unquoted period stands between a database
   and a table; either may be backquoted. */
call check 'odd names', SQLCOMMAND('create table `we``ird.na;me` (w int)') SQLCOMMAND('create table `a.b` (ab int)'),,
  '0 0'
split = 'we`ird.na;me~w|`a.b`~ab|'db'.`a.b`~ab|`'db'`.`a.b`~ab|`'db'`.MyTab~id|`we``ird.na;me`~w'
do while split \= ''
  parse var split name '~' column '|' split
  call check 'name' name, SQLCOLUMNS('q', , , name) q.column_name.1 q.table_name.1, '0' column name
end
call check 'three parts are one name', SQLCOLUMNS('q', , , 'x.y.z') SQLCA.SQLTEXT, '-1 SHOW COLUMNS FROM `x.y.z`'
call check 'a database and a table', SQLCOLUMNS('q', , , 'a.b') SQLCA.SQLTEXT, '-1 SHOW COLUMNS FROM `a`.`b`'
call check 'no such table', SQLCOLUMNS(, , , 'nosuch'), -1
call check 'server complaint', pos("doesn't exist", SQLCA.SQLERRM) > 0, 1
call check 'text', SQLCA.SQLTEXT, 'SHOW COLUMNS FROM `nosuch`'
call check 'stem only', Call40("SQLCOLUMNS('c')"), 'SYNTAX 40'
call check 'empty table name', Call40("SQLCOLUMNS('c', , , '')"), 'SYNTAX 40'

/* Databases of the server. */
call check 'data sources', SQLDATASOURCES('d'), 0
found = 0
do i = 1 to d.dsn_name.0
  if d.dsn_name.i == db then found = 1
end
call check 'own database listed', found '['d.dsn_description.1']' (d.dsn_description.0 = d.dsn_name.0), '1 [] 1'
call check 'two arguments', Call40("SQLDATASOURCES('d', 'e')"), 'SYNTAX 40'

/* The insert id. */
call check 'auto table', SQLCOMMAND('create table auto (id bigint auto_increment primary key, v int)'), 0
call check 'first insert', SQLCOMMAND('insert into auto (v) values (1)') MYGETINSERTID(), '0 1'
call check 'big id', SQLCOMMAND('insert into auto values (5000000000, 2)') SQLCOMMAND('insert into auto (v) values (3), (4)'),
  MYGETINSERTID('x', 'y'), '0 0 5000000001'
call check 'done', SQLDISCONNECT(), 0
exit 0

/* The table names of stem T in one line. */
list: procedure expose t.
  text = ''
  do i = 1 to t.table_name.0; text = text t.table_name.i; end
  return strip(text)
