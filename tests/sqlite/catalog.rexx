/* LITETABLES, LITECOLUMNS, LITEDATASOURCES and LITEGETINSERTID. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'data sources without connection', LITEDATASOURCES(), 0
call check 'data source counts', lite..dsn_name.0 lite..dsn_description.0, '0 0'
call check 'data sources stem', LITEDATASOURCES('ds') ds.dsn_name.0 ds.dsn_description.0, '0 0 0'
call check 'data sources bad stem', LITEDATASOURCES('bad stem'), 1
call check 'data sources two arguments', Call40("LITEDATASOURCES('a', 'b')"), 'SYNTAX 40'
call check 'tables without connection', LITETABLES(), -25
call check 'columns without connection', LITECOLUMNS(, , , 't1'), -25
call check 'insert id without connection', LITEGETINSERTID(), -25
call check 'tables six arguments', Call40("LITETABLES('a', , , , , 'f')"), 'SYNTAX 40'
call check 'columns three arguments', Call40("LITECOLUMNS('c', '', '')"), 'SYNTAX 40'
call check 'columns six arguments', Call40("LITECOLUMNS('c', '', '', 't', 'p', 'x')"), 'SYNTAX 40'

call check 'connect', LITECONNECT('c', , , 'catalog.db'), 0
call check 'insert id after connect', LITEGETINSERTID(), 0
call check 'no tables', LITETABLES() lite..table_name.0, '0 0'
call check 't1', LITECOMMAND('create table t1(a, b)'), 0
call check 'i1', LITECOMMAND('create index i1 on t1(a)'), 0

/* Index before table, then by name; the engine's schema text as description. */
call check 'tables', LITETABLES(), 0
call check 'index first', lite..table_type.1 lite..table_name.1 lite..table_type.2 lite..table_name.2, 'index t1 table t1'
call check 'empty catalog and owner', '['lite..table_catalog.1']['lite..table_owner.1']', '[][]'
call check 'description', lite..table_description.1, 'CREATE INDEX i1 on t1(a)'
call check 'five counts', lite..table_catalog.0 lite..table_owner.0 lite..table_name.0 lite..table_type.0 lite..table_description.0, '2 2 2 2 2'
call check 'rowcount', LITECA.ROWCOUNT, 2

call check 'more', LITECOMMAND('create table tA(x)') LITECOMMAND('create table other(k unique)'),
  LITECOMMAND('create view tv as select a from t1'), '0 0 0'
call check 'nullstringout', LITEVARIABLE('NULLSTRINGOUT', '<null>'), 0
call check 'the engine''s own index', LITETABLES('s', , , 'other', 'index') s.table_name.0, '0 1'
call check 'has no text', s.table_description.1, '<null>'

/* Patterns act only as LIKE patterns; an empty one counts as absent. */
call check 'quoted names', LITECOMMAND('create table "a""b"(q)') LITECOMMAND('create table "it''s"(q)'), '0 0'
cases = 'T%||t1 t1 tA tv|',
     || '|view|tv|',
     || 'T%|table|t1 tA|',
     || '||other t1 a"b it''s other t1 tA tv|',
     || 'a"b||a"b|',
     || 'it''s||it''s|',
     || 'TBL_NAME|||',
     || '|type||',
     || 'x" or 1 = 1 or "||'
do while cases \== ''
  parse var cases namePattern '|' typePattern '|' expected '|' cases
  call check 'pattern' namePattern typePattern, LITETABLES('p', '', '', namePattern, typePattern), 0
  call check 'names for' namePattern typePattern, Names(), expected
end
call check 'a pattern of many NUL bytes', LITETABLES('p', '', '', copies('a' || '00'x, 600)) p.table_name.0, '0 0'
call check 'rowlimit applies', LITEVARIABLE('ROWLIMIT', 1) LITETABLES('p') p.table_name.0 LITEVARIABLE('ROWLIMIT', 0), '0 0 1 0'
call check 'catalog and owner unused', LITETABLES('p', 'cat', 'own', 'tv') Names(), '0 tv'

/* Columns of a table, as the engine describes it. */
call check 'mytab', LITECOMMAND('create table mytab(id INTEGER NOT NULL, name VARCHAR(20))'), 0
call check 'columns', LITECOLUMNS('c', '', '', 'MyTab'), 0
call check 'row 1', c.column_name.1 c.column_type.1 c.column_nullable.1 c.column_description.1, 'id INTEGER 1 0'
call check 'row 2', c.column_name.2 c.column_type.2 c.column_nullable.2 c.column_description.2, 'name VARCHAR(20) 0 1'
call check 'sizes', c.column_size.1 c.column_precision.1 c.column_scale.1 c.column_size.2 c.column_precision.2 c.column_scale.2, '0 0 0 0 0 0'
call check 'table as given', c.table_name.1 c.table_name.2, 'MyTab MyTab'
call check 'catalog and owner empty', '['c.table_catalog.1']['c.table_owner.2']', '[][]'
counts = ''
do idx = 1 to 10
  counts = counts value('C.'word('TABLE_CATALOG TABLE_OWNER TABLE_NAME COLUMN_NAME COLUMN_TYPE COLUMN_SIZE',
    'COLUMN_PRECISION COLUMN_NULLABLE COLUMN_SCALE COLUMN_DESCRIPTION', idx)'.0')
end
call check 'ten counts', counts, ' 2 2 2 2 2 2 2 2 2 2'
call check 'columns rowcount', LITECA.ROWCOUNT, 2
call check 'columns text', LITECA.SQLTEXT, 'PRAGMA table_info("MyTab");'
call check 'no such table', LITECOLUMNS(, , , 'nosuch'), 0
call check 'no rows', lite..column_name.0 lite..column_description.0 LITECA.ROWCOUNT, '0 0 0'
call check 'column pattern unused', LITECOLUMNS('c5', '', '', 'mytab', 'zz%') c5.column_name.0, '0 2'

/* The argument can only name a table. */
call check 'weird tables', LITECOMMAND('create table "p)q"(y)') LITECOMMAND('create table "we""ird"(z)'), '0 0'
call check 'a parenthesis', LITECOLUMNS('w', '', '', 'p)q') w.column_name.0 w.column_name.1, '0 1 y'
call check 'a double quote', LITECOLUMNS('w', '', '', 'we"ird') w.column_name.0 w.column_name.1, '0 1 z'
call check 'statements after it', LITECOLUMNS('w', '', '', 't1); drop table t1; --') w.column_name.0, '0 0'
call check 't1 kept', LITECOLUMNS('w', '', '', 't1') w.column_name.0, '0 2'
call check 'columns bad stem', Call40("LITECOLUMNS('bad stem', '', '', 't1')"), 'SYNTAX 40'

/* The last row id inserted on the current connection, 64 bits wide. */
call check 'keyed', LITECOMMAND('create table kt(k integer primary key, v)'), 0
call check 'insert', LITECOMMAND('insert into kt(v) values(1)') LITEGETINSERTID(), '0 1'
call check 'insert 41', LITECOMMAND('insert into kt values(41, 1)') LITEGETINSERTID('x', 'y'), '0 41'
call check 'insert max', LITECOMMAND('insert into kt values(9223372036854775807, 1)') LITEGETINSERTID(), '0 9223372036854775807'
call check 'insert min', LITECOMMAND('insert into kt values(-9223372036854775808, 1)') LITEGETINSERTID(), '0 -9223372036854775808'
call check 'per connection', LITECONNECT('d', , , 'catalog.db') LITEGETINSERTID() LITEDEFAULT('c') LITEGETINSERTID(), '0 0 0 -9223372036854775808'
exit 0

/* The table names of the last LITETABLES into stem P, blank separated. */
Names:
  names = ''
  do idx = 1 to p.table_name.0
    names = names p.table_name.idx
  end
  return strip(names)
