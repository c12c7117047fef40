/* Describing result columns: type names, sizes, flags; statements that hold rows. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', SQLCONNECT(, user, password, db), 0
call check 'create', SQLCOMMAND('create table d (id int not null primary key, name varchar(20), pic blob,',
  'r double, m decimal(8,3), y year, dt datetime, tm time, b bigint, f float, c char(3))'), 0
call check 'fill', SQLCOMMAND("insert into d (id, name) values (1, 'one'), (2, 'two'), (3, 'three')"), 0

call check 'prepare', SQLPREPARE('d', 'select id, name from d order by id'), 0
call check 'describe', SQLDESCRIBE('d'), 2
call check 'names as written', d.column.name.1 d.column.name.2, 'id name'
call check 'id', d.column.type.1 d.column.nullable.1 d.column.primarykey.1 d.column.blob.1 d.column.scale.1, 'INTEGER 0 1 0 0'
call check 'id width', d.column.size.1 d.column.precision.1, '11 11'
call check 'name', d.column.type.2 d.column.nullable.2 d.column.primarykey.2 d.column.blob.2, 'VARCHAR 1 0 0'
call check 'size is precision', d.column.size.2 = d.column.precision.2, 1
counts = ''
do i = 1 to 8; a = word('NAME TYPE SIZE PRECISION SCALE NULLABLE PRIMARYKEY BLOB', i); counts = counts d.column.a.0; end
call check 'every count', counts, ' 2 2 2 2 2 2 2 2'
call check 'a describe counts no rows', SQLCA.ROWCOUNT, 0
call check 'rows kept for fetch', SQLFETCH('d') d.id d.name, '1 1 one'

/* A statement that holds rows is described as it stands: fetching goes on
   where it was, and the connection still takes statements. */
call check 'describe again', SQLDESCRIBE('d', 'x'), 2
call check 'other stem', x.column.name.1 x.column.type.2, 'ID VARCHAR'
call check 'fetch goes on', SQLFETCH('d') d.id, '1 2'
call check 'connection free', SQLCOMMAND('select 1 as one') SQL..ONE.1, '0 1'
call check 'open then describe', SQLOPEN('d') SQLDESCRIBE('d') SQLCOMMAND('select 2 as two') SQLFETCH('d', 0), '0 2 0 3'

/* Type names by the field's type code. */
call check 'types', SQLPREPARE('t', 'select pic, r, m, y, dt, tm, b, f, c from d') SQLDESCRIBE('t'), '0 9'
types = ''
do i = 1 to 9; types = types t.column.type.i; end
call check 'type names', types, ' BLOB REAL DECIMAL UNKNOWN DATETIME TIME BIGINT FLOAT CHAR'
call check 'blob flag', t.column.blob.1 t.column.blob.2, '1 0'
call check 'decimal scale', t.column.scale.3, 3

/* Text columns come with blob type codes and a character set: TYPE TEXT, the
   blob flag as the server sets it; binary columns keep their blob names. */
call check 'text table', SQLCOMMAND('create table tx (a tinytext, b text, c mediumtext, d longtext, e tinyblob,',
  'f blob, g mediumblob, h longblob, i text character set latin1, j varbinary(4), k text character set binary)'), 0
call check 'text types', SQLPREPARE('tx', 'select * from tx') SQLDESCRIBE('tx'), '0 11'
types = ''
do i = 1 to 11; types = types tx.column.type.i || tx.column.blob.i; end
call check 'text type names', types,,
  ' TEXT1 TEXT1 TEXT1 TEXT1 BLOB1 BLOB1 BLOB1 BLOB1 TEXT1 VARCHAR0 BLOB1'
call check 'expression', SQLPREPARE('e', 'select 1 + 1 as two') SQLDESCRIBE('e') e.column.nullable.1, '0 1 0'

/* Eighty columns. */
list = 'select 1 as k1'
do i = 2 to 80; list = list',' i 'as k'i; end
call check 'eighty', SQLPREPARE('w', list) SQLDESCRIBE('w') w.column.name.80 w.column.type.0, '0 80 k80 80'
call check 'eighty fetched', SQLFETCH('w') w.k76 w.k80, '1 76 80'

/* Failures. */
call check 'update', SQLPREPARE('u', "update d set name = 'x' where id = 3") SQLDESCRIBE('u'), '0 -13'
call check 'it ran', SQLCOMMAND("select id from d where name = 'x'") SQL..ID.1, '0 3'
call check 'bad text', SQLPREPARE('bad', 'select nosuch from d') SQLDESCRIBE('bad'), '0 -1'
call check 'too many', Call40("SQLDESCRIBE('d', 'x', 'y')"), 'SYNTAX 40'
call check 'unknown', SQLDESCRIBE('nosuch'), -24

/* GETDATA does nothing, not even clear the status stem. */
call check 'getdata', SQLGETDATA('d', 1) SQLCA.INTCODE, '0 -24'
call check 'done', SQLDISCONNECT(), 0
call check 'no connection', SQLDESCRIBE('d'), -25
exit 0
