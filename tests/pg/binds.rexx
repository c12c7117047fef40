/* Bind values: every form of passing them, the server type each datatype
   sends, values that must never change what the statement does, placemarkers
   the text only seems to have, and the count and form checks. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT('c', user, password, db), 0
call check 'supported', PGVARIABLE('SUPPORTSPLACEMARKERS') PGVARIABLE('STANDARDPLACEMARKERS'), '1 1'
call check 'datatypes', PGGETINFO(, 'DATATYPES', 'dt') dt.0 dt.1 dt.11 dt.24, '0 24 INTEGER BYTEA UNKNOWN'
call check 'table', PGCOMMAND('create table b (id int primary key, v bytea, t text)'), 0

/* The type the server gives each value: the datatype's own for one that
   reads as it; text values, and values that do not read as their datatype,
   go untyped and are text where nothing else gives them a type (as here); for
   UNKNOWN the one the server infers. */
call check 'probe', PGPREPARE('q', 'select $1 as v, pg_typeof($1)::text as t'), 0
forms = 'INTEGER 9=integer~9|INT -2147483648=integer~-2147483648|SMALLINT +7=smallint~7' ||,
  '|SMALLINT 40000=bigint~40000|INTEGER 2147483648=bigint~2147483648' ||,
  '|BIGINT -9223372036854775808=bigint~-9223372036854775808|INTEGER 12a=text~12a' ||,
  '|BIGINT 9223372036854775808=text~9223372036854775808|REAL 1.5=real~1.5' ||,
  '|DOUBLE 1e3=double precision~1000|FLOAT -.5E-2=double precision~-0.005|NUMERIC 5.=numeric~5' ||,
  '|DECIMAL 1.25=numeric~1.25|NUMERIC abc=text~abc|DOUBLE 1e=text~1e|BOOLEAN 1=boolean~t' ||,
  '|BOOLEAN 0=boolean~f|BOOLEAN yes=boolean~t|TEXT ab=text~ab|VARCHAR 5=text~5' ||,
  '|CHAR x=text~x|DATE 2024-01-02=date~2024-01-02|TIME 10:11:12=time without time zone~10:11:12' ||,
  '|TIMESTAMP 2024-01-02 03:04:05=timestamp without time zone~2024-01-02 03:04:05' ||,
  '|INTERVAL 1 day=interval~1 day|UUID 00000000-0000-0000-0000-000000000001=uuid~00000000-0000-0000-0000-000000000001' ||,
  '|JSONB {"a":1}=jsonb~{"a": 1}'
do while forms \= ''
  parse var forms kind given '=' expected '|' forms
  call check kind given, PGOPEN('q', kind, given) PGFETCH('q') q.t'~'q.v, '0 1' expected
end
call check 'bytea', PGOPEN('q', 'BYTEA', 'ab'||'00'x) PGFETCH('q') c2x(q.v) q.t, '0 1 616200 bytea'
call check 'untyped', PGCOMMAND(, 'select $1 + 1 as v, pg_typeof($1 + 1)::text as t', 'UNKNOWN', 41) PG..V.1 PG..T.1,,
  '0 42 integer'
call check 'blob', PGOPEN('q', 'BLOB', 'ab') PGFETCH('q') q.v q.t, '0 1 ab bytea'
call check 'out of range', PGCOMMAND(, 'select $1::smallint as v', 'INTEGER', 40000) PGCA.SQLSTATE PGROLLBACK(),,
  '-1 22003 0'
call check 'bad date', PGOPEN('q', 'DATE', 'soon') PGCA.SQLSTATE PGCA.SQLERRM,,
  '-1 22007 invalid input syntax for type date: "soon"'
call check 'rollback', PGROLLBACK(), 0
call check 'table again', PGCOMMAND('create table b (id int primary key, v bytea, t text)') PGCOMMIT(), '0 0'

/* The forms of passing values: pairs, two stems, files, and NULL. */
call check 'pairs', PGCOMMAND(, 'insert into b values ($1, $2, $3)', 'INT', 1, 'BYTEA', 'x', 'TEXT', 'one'), 0
call check 'command with a stem', PGCOMMAND('r', 'select t from b where id = $1', 'INT', 1) r.t.1, '0 one'
types.0 = 3; types.1 = 'INT'; types.2 = 'BYTEA'; types.3 = 'TEXT'
vals.0 = 3; vals.1 = 2; vals.2 = 'yy'; vals.3 = 'two'
call check 'stems', PGPREPARE('ins', 'insert into b values ($1, $2, $3)') PGEXECUTE('ins', 'types.', 'vals.'), '0 0'
call check 'stem row', PGCOMMAND('r', 'select v, t from b where id = 2') r.v.1 r.t.1, '0 yy two'
bytes = xrange('00'x, 'ff'x)
call charout 'all.bin', bytes
call charout 'all.bin'
call check 'file', PGEXECUTE('ins', 'INT', 3, 'FILE:BYTEA', 'all.bin', 'TEXT', 'file'), 0
call check 'file bytes', PGCOMMAND('r', 'select v, length(v) as n from b where id = 3') r.n.1 (r.v.1 == bytes), '0 256 1'
call check 'commit', PGCOMMIT(), 0
call check 'file as text refused', PGCOMMAND(, 'select $1 as h', 'FILE:TEXT', 'all.bin') PGCA.SQLSTATE, '-1 22021'
call check 'rollback', PGROLLBACK(), 0
call check 'empty is null', PGEXECUTE('ins', 'INT', 4, 'BYTEA', '', 'TEXT', ''), 0
call check 'nulls', PGCOMMAND('r', 'select v is null as a, t is null as b from b where id = 4') r.a.1 r.b.1, '0 t t'
call check 'nullstringin', PGVARIABLE('NULLSTRINGIN', 'NULL'), 0
call check 'null word', PGEXECUTE('ins', 'INT', 5, 'BYTEA', 'NULL', 'TEXT', 'NULLS'), 0
call check 'null word bound', PGCOMMAND('r', 'select v is null as a, t from b where id = 5') r.a.1 r.t.1, '0 t NULLS'
call check 'empty is text now', PGEXECUTE('ins', 'INT', 6, 'BYTEA', '', 'TEXT', '') PGCOMMAND('r',,
  'select length(v) as n, t is null as b from b where id = 6') r.n.1 r.b.1, '0 0 0 f'
call check 'nullstringin back', PGVARIABLE('NULLSTRINGIN', ''), 0
call check 'no placemarkers', PGEXECUTE('ins') PGCA.INTERRM, '-61 DABREL-61: 0 bind variables passed. 3 expected.'

/* Values that are stored byte for byte and never change the statement:
   quotes, backslashes, a $1 and comment marks of their own; bytes that are
   no UTF-8 go through bytea and are refused as text with the server's
   message. */
nasty = "it's|\'|\|'; drop table b; --|x$1y|$$ or 1=1 $$|/* |E'\x41'|%_\%|"""
call check 'own table', PGCOMMAND('create table n (k serial primary key, v bytea, w text, x varchar(40))'),
  PGCOMMIT(), '0 0'
call check 'prepared', PGPREPARE('put', 'insert into n (v, w, x) values ($1, $2, $3)'), 0
call check 'read', PGPREPARE('get', 'select encode(v, ''hex'') as h, w, x, (select count(*) from b) as nb from n'), 0
list = nasty
do while list \= ''
  parse var list value '|' list
  call check 'value' value, PGCOMMAND('delete from n') PGEXECUTE('put', 'BYTEA', value, 'TEXT', value, 'VARCHAR', value),
    PGOPEN('get') PGFETCH('get') translate(get.h) (get.w == value) (get.x == value) get.nb, '0 0 0 1' c2x(value) '1 1 6'
end
binary = '00'x || 'FFFE80'x || 'BF27'x || 'C0AF'x || '5C00'x
call check 'binary through bytea', PGCOMMAND('delete from n') PGEXECUTE('put', 'BYTEA', binary, 'TEXT', 'x', 'TEXT', 'y'),
  PGOPEN('get') PGFETCH('get') translate(get.h), '0 0 0 1' c2x(binary)
invalid = 'FF'x || 'a|' || 'C0AF'x || '|a' || '00'x || 'b|' || 'ED A0 80'x
do while invalid \= ''
  parse var invalid value '|' invalid
  call check 'invalid UTF-8' c2x(value), PGEXECUTE('put', 'BYTEA', 'x', 'TEXT', value, 'TEXT', 'y') PGCA.SQLSTATE,
    left(PGCA.SQLERRM, 41) PGROLLBACK(), '-1 22021 invalid byte sequence for encoding "UTF8" 0'
end

/* A $1 in a string, a quoted name, a dollar-quoted string or a comment, or
   as part of a name, is not a placemarker. */
text = "select '$1' as a, '$1' as ""b$2"", $$ $1 $$ as c, $q$ $1 $q$ as d, $1 as e /* $1 /* $2 */ $3 */ -- $4" ||,
  '0a'x || ", E'it\'s $5' as f, $2 as g"
call check 'seeming placemarkers', PGCOMMAND('r', text, 'INT', 1, 'TEXT', 'two') r.a.1 r.b$2.1,
  strip(r.c.1) strip(r.d.1),
  r.e.1 r.f.1 r.g.1, "0 $1 $1 $1 $1 1 it's $5 two"
call check 'parts of names', PGCOMMAND('r', 'select 1 as a$1, $1 as b', 'INT', 7) r.a$1.1 r.b.1, '0 1 7'
call check 'the highest counts', PGCOMMAND('r', 'select $2::int as b', 'INT', 1, 'INT', 2) r.b.1, '0 2'

/* Values go as the server can take them: text values untyped, read where
   they stand as a quoted literal is read; a whole number in any of REXX's
   forms as an integer; the boolean words as a boolean; text where nothing
   else gives a type. Each row: six pairs for the columns, what they hold. */
call check 'zone', PGCOMMAND("set timezone = 'UTC'"), 0
call check 'typed table', PGCOMMAND('create table k (at timestamptz, n int, b bigint, f boolean, d date, j jsonb)'),
  PGCOMMIT() PGPREPARE('k', 'insert into k values ($1, $2, $3, $4, $5, $6)'), '0 0 0'
call check 'read back', PGPREPARE('kr', "select to_char(at, 'YYYY-MM-DD HH24:MI') as at, n, b, f, d, j from k"), 0
rows = "TEXT~2024-01-01~INTEGER~ 5~INTEGER~1.09951163E+12~BOOLEAN~yes~VARCHAR~2024-02-03~TEXT~[1]" ||,
         "=2024-01-01 00:00 5 1099511630000 t 2024-02-03 [1]" ||,
       "|CHAR~2024-01-01 10:00+02~SMALLINT~1.0~BIGINT~-9.0E+3~BOOLEAN~OFF~TEXT~20240203~UNKNOWN~{}" ||,
         "=2024-01-01 08:00 1 -9000 f 2024-02-03 {}" ||,
       "|TEXT~2024-01-01~INT~+ 12E0~BIGINT~9.223372036854775807E18~BOOLEAN~ t ~TEXT~2024-02-03~TEXT~2" ||,
         "=2024-01-01 00:00 12 9223372036854775807 t 2024-02-03 2" ||,
       "|TEXT~2024-01-01~INTEGER~0.000~BIGINT~-0~BOOLEAN~No~DATE~2024-02-03~JSONB~null" ||,
         "=2024-01-01 00:00 0 0 f 2024-02-03 null"
do i = 1 while rows \= ''
  parse var rows t1 '~' v1 '~' t2 '~' v2 '~' t3 '~' v3 '~' t4 '~' v4 '~' t5 '~' v5 '~' t6 '~' v6 '=' stored '|' rows
  call check 'row' i, PGCOMMAND('delete from k') PGEXECUTE('k', t1, v1, t2, v2, t3, v3, t4, v4, t5, v5, t6, v6),
    PGOPEN('kr') PGFETCH('kr') kr.at kr.n kr.b kr.f kr.d kr.j, '0 0 0 1' stored
end
call check 'booleans', PGCOMMAND('r', 'select $1::text || $2::text || $3::text || $4::text || $5::text as v',,
  'BOOLEAN', 'True', 'BOOLEAN', 'f', 'BOOLEAN', 'on', 'BOOLEAN', '1', 'BOOLEAN', '0') r.v.1, '0 truefalsetruetruefalse'
refusals = "n~INTEGER~1.5~22P02~invalid input syntax for type integer: ""1.5""" ||,
          "|f~BOOLEAN~maybe~22P02~invalid input syntax for type boolean: ""maybe""" ||,
          "|n~INTEGER~1E19~22P02~invalid input syntax for type integer: ""1E19"""
do while refusals \= ''
  parse var refusals column '~' type '~' value '~' state '~' message '|' refusals
  call check type value, PGCOMMAND(, 'insert into k ('column') values ($1)', type, value) PGCA.SQLSTATE,
    PGCA.SQLERRM PGROLLBACK(), '-1' state message '0'
end
call check 'a row first', PGEXECUTE('k', 'TEXT', '2024-01-01', 'INT', 1, 'INT', 2, 'BOOLEAN', 1, 'DATE',,
  '2024-01-01', 'JSONB', 1), 0
call check 'alone', PGCOMMAND('r', 'select pg_typeof($1)::text as t', 'TEXT', '2024-01-01') r.t.1, '0 text'
call check 'where any type goes', PGCOMMAND('r', "select concat($1, '-', $2) as c, format('%s', $3) as f," ||,
  "json_build_object('k', $4)::text as j", 'TEXT', 'a', 'VARCHAR', 'b', 'CHAR', 'c', 'TEXT', 'd') r.c.1 r.f.1 r.j.1,,
  '0 a-b c {"k" : "d"}'
call check 'whole numbers count', PGCOMMAND('r', 'select $1 + 1 as v, pg_typeof($1)::text as t', 'INTEGER', '1.0'),
  r.v.1 r.t.1, '0 2 integer'
call check 'the transaction went on', PGCOMMAND('r', 'select count(*) as n from k') r.n.1 PGCOMMIT(), '0 1 0'

/* Strings as the connection reads them: with standard_conforming_strings
   off a backslash escapes in every string, so '\' $2' is one string. */
call check 'strings off', PGCOMMAND('set standard_conforming_strings = off'), 0
call check 'escaped quote', PGCOMMAND('r', "select '\' $2' as a, $1 as b", 'INT', 7) r.a.1 r.b.1, "0 ' $2 7"
call check 'named statement', PGPREPARE('sc', "select 'x\' $1' as a") PGOPEN('sc') PGFETCH('sc') sc.a, "0 0 1 x' $1"
call check 'strings on', PGCOMMAND('set standard_conforming_strings = on'), 0
call check 'counted again', PGOPEN('sc') PGCA.INTERRM, '-61 DABREL-61: 0 bind variables passed. 1 expected.'
call check 'plain again', PGCOMMAND('r', "select '\' as a, $1 as b", 'INT', 8) r.a.1 r.b.1, '0 \ 8'
call check 'rollback', PGROLLBACK(), 0

/* Counts and forms that are refused. */
call check 'two placemarkers', PGPREPARE('two', 'select $1::int as a, $2::text as b'), 0
refused = "PGEXECUTE('two', 'INT', 1)~-61 DABREL-61: 1 bind variables passed. 2 expected." ||,
  "|PGEXECUTE('two', 'INT', 1, 'INT', 2, 'INT', 3)~-61 DABREL-61: 3 bind variables passed. 2 expected." ||,
  "|PGEXECUTE('two', 'INT', 1, 'INT')~-62 DABREL-62: bind values must be paired" ||,
  "|PGEXECUTE('two', 'NUMBER', 1, 'INT', 2)~-64 DABREL-64: invalid datatype <NUMBER> specified." ||,
  "|PGEXECUTE('two', 'FILE:BYTEA', 'no-such-file', 'INT', 2)~-86 DABREL-86: <open> on file <no-such-file> failed: No such file or directory." ||,
  "|PGEXECUTE('two', 'types.', 'short.')~-88 DABREL-88: array index counts not equal" ||,
  "|PGCOMMAND('r', 'select $1 as a', 'INT')~-62 DABREL-62: bind values must be paired"
short.0 = 2
do while refused \= ''
  parse var refused call '~' expected '|' refused
  interpret 'got =' call
  call check call, got PGCA.INTERRM, expected
end
call check 'pairs then fewer', PGOPEN('two', 'INT', 1, 'INT', 2) PGFETCH('two') two.b,
  PGOPEN('two', 'INT', 1) PGCA.INTERRM, '0 1 2 -61 DABREL-61: 1 bind values passed. 2 expected'
call check 'named form', PGVARIABLE('STANDARDPLACEMARKERS', 0) PGOPEN('two', ':a', 1, ':b', 2) PGCA.INTERRM,,
  '0 -66 DABREL-66: named bind values are not supported by PostgreSQL; set STANDARDPLACEMARKERS to 1 and mark the values with $1, $2, ...'
call check 'no values is still fine', PGPREPARE('one', 'select 1 as a') PGOPEN('one'), '0 0'
call check 'positional again', PGVARIABLE('STANDARDPLACEMARKERS', 1) PGOPEN('two', 'INT', 5, 'TEXT', 'x'),
  PGFETCH('two') two.a two.b, '0 0 1 5 x'

/* The SQL text in the status stem keeps its placemarkers, not the values. */
call check 'error text', PGEXECUTE('ins', 'INT', 1, 'BYTEA', 'secret', 'TEXT', 'x') PGCA.SQLSTATE PGCA.SQLTEXT,,
  '-1 23505 insert into b values ($1, $2, $3)'
call check 'rollback', PGROLLBACK(), 0
call check 'done', PGDISCONNECT('c'), 0
exit 0
