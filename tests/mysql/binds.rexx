/* Bind values: every form of passing them, how each datatype binds, values
   that must never change what the statement does, placemarkers the text only
   seems to have, and the count and form checks. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', SQLCONNECT('c', user, password, db), 0
call check 'supported', SQLVARIABLE('SUPPORTSPLACEMARKERS') SQLVARIABLE('STANDARDPLACEMARKERS'), '1 1'
call check 'datatypes', SQLGETINFO(, 'DATATYPES', 'dt') dt.0 dt.14 dt.22, '0 22 BLOB TEXT'
call check 'table', SQLCOMMAND('create table b (id int primary key, v longblob, t text)'), 0

/* How each datatype binds: the type and character set the server gives the
   value tell an integer, a number, text and bytes apart. A value that does
   not read as its type binds as text. */
call check 'probe', SQLPREPARE('q', 'select ? as v, charset(?) as cs'), 0
/* datatype, value: the type the server describes, the value it gives back, the character set */
forms = 'INTEGER 9= INTEGER 9 binary|int -9223372036854775808= BIGINT -9223372036854775808 binary' ||,
  '|BIGINT 9223372036854775807= BIGINT 9223372036854775807 binary|BIGINT 18446744073709551615= VARCHAR 18446744073709551615 utf8mb4|TINYINT +7= INTEGER 7 binary' ||,
  '|SMALLINT 12a= VARCHAR 12a utf8mb4|MEDIUMINT 1.5= VARCHAR 1.5 utf8mb4' ||,
  '|INTEGER 18446744073709551616= VARCHAR 18446744073709551616 utf8mb4|REAL 1.5= DECIMAL 1.5 binary' ||,
  '|DOUBLE 1e3= REAL 1000 binary|FLOAT -.5E-2= REAL -0.005 binary|DECIMAL 5.= DECIMAL 5 binary' ||,
  '|DECIMAL 123456789012345678901234567890.5= DECIMAL 123456789012345678901234567890.5 binary' ||,
  '|DECIMAL abc= VARCHAR abc utf8mb4|DOUBLE 1e= VARCHAR 1e utf8mb4|BLOB ab= BLOB ab binary' ||,
  '|TINYBLOB ab= TINYBLOB ab binary|MEDIUMBLOB 7= MEDIUMBLOB 7 binary|LONGBLOB ab= LONGBLOB ab binary' ||,
  '|TEXT ab= VARCHAR ab utf8mb4|VARCHAR 5= VARCHAR 5 utf8mb4|CHAR 5= VARCHAR 5 utf8mb4' ||,
  '|DATE 2024-01-02= VARCHAR 2024-01-02 utf8mb4|TIME 10:11:12= VARCHAR 10:11:12 utf8mb4' ||,
  '|DATETIME 2024-01-02= VARCHAR 2024-01-02 utf8mb4|TIMESTAMP 1= VARCHAR 1 utf8mb4'
do while forms \= ''
  parse var forms kind given '=' expected '|' forms
  call check kind given, SQLOPEN('q', kind, given, kind, given) SQLDESCRIBE('q') q.column.type.1,
    SQLFETCH('q') q.v q.cs, '0 2' word(expected, 1) '1' subword(expected, 2)
end

/* The forms of passing values: pairs, two stems, files, and NULL. */
call check 'pairs', SQLCOMMAND(, 'insert into b values (?, ?, ?)', 'INT', 1, 'BLOB', 'x', 'TEXT', 'one'), 0
call check 'command with a stem', SQLCOMMAND('r', 'select t from b where id = ?', 'INT', 1) r.t.1, '0 one'
types.0 = 3; types.1 = 'INT'; types.2 = 'BLOB'; types.3 = 'TEXT'
vals.0 = 3; vals.1 = 2; vals.2 = 'yy'; vals.3 = 'two'
call check 'stems', SQLPREPARE('ins', 'insert into b values (?, ?, ?)') SQLEXECUTE('ins', 'types.', 'vals.'), '0 0'
call check 'stem row', SQLCOMMAND('r', 'select v, t from b where id = 2') r.v.1 r.t.1, '0 yy two'
bytes = xrange('00'x, 'ff'x)
call charout 'all.bin', bytes
call charout 'all.bin'
call check 'file', SQLEXECUTE('ins', 'INT', 3, 'FILE:BLOB', 'all.bin', 'TEXT', 'file'), 0
call check 'file bytes', SQLCOMMAND('r', 'select v, length(v) as n from b where id = 3') r.n.1 (r.v.1 == bytes), '0 256 1'
call check 'file as text', SQLCOMMAND(, 'select hex(?) as h', 'FILE:TEXT', 'all.bin') SQL..H.1, '0' c2x(bytes)
call check 'empty is null', SQLEXECUTE('ins', 'INT', 4, 'BLOB', '', 'TEXT', ''), 0
call check 'nulls', SQLCOMMAND('r', 'select v is null as a, t is null as b from b where id = 4') r.a.1 r.b.1, '0 1 1'
call check 'nullstringin', SQLVARIABLE('NULLSTRINGIN', 'NULL'), 0
call check 'null word', SQLEXECUTE('ins', 'INT', 5, 'BLOB', 'NULL', 'TEXT', 'NULLS'), 0
call check 'null word bound', SQLCOMMAND('r', 'select v is null as a, t from b where id = 5') r.a.1 r.t.1, '0 1 NULLS'
call check 'empty is text now', SQLEXECUTE('ins', 'INT', 6, 'BLOB', '', 'TEXT', '') SQLCOMMAND('r',,
  'select length(v) as n, t is null as b from b where id = 6') r.n.1 r.b.1, '0 0 0 0'
call check 'nullstringin back', SQLVARIABLE('NULLSTRINGIN', ''), 0
call check 'no placemarkers', SQLEXECUTE('ins') SQLCA.INTERRM, '-61 DABREL-61: 0 bind variables passed. 3 expected.'
call check 'wider value', SQLCOMMAND(, 'select ? as a', 'TEXT', "C"||'C3B4'x||"te d'Ivoire") SQL..A.1,,
  '0' "C"||'C3B4'x||"te d'Ivoire"

/* Values that must be stored byte for byte and never change the statement:
   quotes, backslashes, NUL bytes, invalid UTF-8, a ? of their own, and bytes
   that a multibyte character set could read as a character swallowing the
   escape, under each SQL mode and under SET NAMES gbk. */
nasty = "it's|\'|\|'; drop table b; --|a"||'00'x||"b|"||'FFFE80'x||"|"||'BF27'x||"|"||'BF5C'x||"|x?y|" ||,
  "\'' or 1=1 #|"""||'5C00'x||"|%_\%|"||'BF5C27'x
modes = "SET sql_mode = DEFAULT|SET sql_mode = 'NO_BACKSLASH_ESCAPES'|SET NAMES gbk|SET sql_mode = DEFAULT"
call check 'own table', SQLCOMMAND('create table n (k int auto_increment primary key, v longblob, w varbinary(20))'), 0
call check 'prepared', SQLPREPARE('put', 'insert into n (v, w) values (?, ?)'), 0
do while modes \= ''
  parse var modes mode '|' modes
  call check mode, SQLCOMMAND(mode), 0
  list = nasty
  do while list \= ''
    parse var list value '|' list
    do form = 1 to 3
      kind = word('TEXT VARCHAR BLOB', form)
      call check mode kind c2x(value), SQLCOMMAND('d', 'delete from n') SQLEXECUTE('put', kind, value, kind, value),
        SQLCOMMAND('r', 'select hex(v) as h, hex(w) as g, (select count(*) from b) as nb from n') r.h.1 r.g.1 r.nb.1,,
        '0 0 0' c2x(value) c2x(value) 6
    end
  end
end
call check 'and the mode is back', SQLCOMMAND('r', 'select @@sql_mode like ''%NO_BACKSLASH%'' as nbe') r.nbe.1, '0 0'

/* Nor when the client library cannot know the session: a SET NAMES the
   server does not report, each with a value whose first byte would take an
   escape for the second of its character; a comment whose code the server
   skips; NO_BACKSLASH_ESCAPES set inside a procedure. */
call check 'utf8mb4, as the client library knows', SQLCOMMAND('SET NAMES utf8mb4'), 0
call check 'no report', SQLCOMMAND("SET SESSION session_track_system_variables = ''"), 0
attacks = 'gbk BF27|sjis 815C27|big5 A55C27|cp932 815C27'
tail = ') as h, 0x494E4A as s -- '
do while attacks \= ''
  parse var attacks charset lead '|' attacks
  value = x2c(lead) || tail
  call check charset 'untold', SQLCOMMAND('SET NAMES' charset) SQLCOMMAND('r', 'select @@character_set_client as c'),
    r.c.1, '0 0' charset
  call check charset 'value', SQLCOMMAND('r', "select 'safe' as s, hex(?) as h", 'VARCHAR', value) r.s.1 r.h.1,,
    '0 safe' c2x(value)
  call check charset 'stored', SQLCOMMAND('d', 'delete from n') SQLEXECUTE('put', 'TEXT', value, 'TEXT', 'x'),
    SQLCOMMAND('r', 'select hex(v) as h from n') r.h.1, '0 0 0' c2x(value)
end
call check 'names back', SQLCOMMAND('SET NAMES utf8mb4'), 0
skipped = "select 'safe' as s /*!999999 , ? as t */"
call check 'skipped code has no placemarker', SQLCOMMAND('r', skipped, 'TEXT', "*/, 'INJ' as s /*") SQLCA.INTERRM,,
  '-61 DABREL-61: 1 bind variables passed. 0 expected.'
call check 'code that runs has', SQLCOMMAND('r', "select 'safe' as s /*!100000 , ? as t */", 'TEXT', "*/ x") r.s.1 r.t.1,,
  '0 safe */ x'
call check 'mode in a procedure', SQLCOMMAND("create procedure nbe() set sql_mode = 'NO_BACKSLASH_ESCAPES'"),
  SQLCOMMAND('call nbe()'), '0 0'
sneaky = "\' , 'INJ' as s, '"
call check 'its values stay values', SQLCOMMAND('r', "select 'safe' as s, ? as v", 'TEXT', sneaky) r.s.1 (r.v.1 == sneaky),,
  '0 safe 1'
call check 'mode back again', SQLCOMMAND('SET sql_mode = DEFAULT'), 0

/* What a query delivers with values is what it delivers without, byte for
   byte, whatever the column's type. */
call check 'every type', SQLCOMMAND('create table ty (ta float, tb double, tc float(7,3), td double(12,4),',
  'te decimal(20,6), tf date, tg time(3), th datetime(6), ti timestamp null, tj year, tk bit(10),',
  'tl int(6) zerofill, tm bigint unsigned, tn time, tp varchar(20), tq blob, tr double zerofill,',
  'tt enum(''x'',''yy''), tu set(''a'',''b''), tv json, tw mediumint, tx smallint unsigned)'), 0
call check 'rows of them', SQLCOMMAND('insert into ty values (1.1, 1.1, 1.1, 1.1, 1.1, ''2024-01-02'',',
  '''-12:34:56.789'', ''2024-01-02 03:04:05.123456'', ''2024-01-02 03:04:05'', 2024, b''1010101010'', 42,',
  '18446744073709551615, ''838:59:59'', ''h' || 'C3A9'x || 'llo'', x''00ff'', 3.14159, ''yy'', ''a,b'',',
  '''{"a":1}'', -8388608, 65535), (3.4e38, 1.7976931348623157e308, -9999.999, 12345678.1234, -0.000001,',
  '''0000-00-00'', ''00:00:00'', ''1000-01-01 00:00:00'', null, 1901, b''0'', 0, 0, ''-838:59:59'', '''', '''',',
  '1e-300, ''x'', '''', ''null'', 0, 0), (0.3, 0.1 + 0.2, 0, 0, 0, null, null, null, null, null, null, null,',
  'null, null, null, null, null, null, null, null, null, null)'), 0
call check 'without values', SQLCOMMAND('w', 'select * from ty order by tb'), 0
call check 'with values', SQLCOMMAND('v', 'select * from ty where ? = ? order by tb', 'INT', 1, 'INT', 1), 0
tycolumns = 'TA TB TC TD TE TF TG TH TI TJ TK TL TM TN TP TQ TR TT TU TV TW TX'
same = 1
do tycolumn = 1 to words(tycolumns)
  tyname = word(tycolumns, tycolumn)
  do tyrow = 1 to 3
    if value('W.'tyname'.'tyrow) \== value('V.'tyname'.'tyrow) then do
      say '# column' tyname 'row' tyrow': "'value('W.'tyname'.'tyrow)'" and "'value('V.'tyname'.'tyrow)'"'
      same = 0
    end
  end
end
call check 'byte for byte', same w.ta.0 v.ta.0, '1 3 3'

/* Values up to the server's max_allowed_packet are stored; a statement that
   would exceed it is refused before it is sent, and the connection goes on. */
call check 'packet limit', SQLCOMMAND('r', 'select @@max_allowed_packet as m') r.m.1, '0 16777216'
call check 'a table for blobs', SQLCOMMAND('create table big (id int primary key, v longblob)'), 0
call check 'prepare', SQLPREPARE('big', 'insert into big values (?, ?)'), 0
do mb = 9 to 12 by 3
  call check mb 'MB', SQLEXECUTE('big', 'INT', mb, 'BLOB', copies('x', mb * 1048576 - 1)) SQLCA.ROWCOUNT, '0 1'
  call check mb 'MB stored', SQLCOMMAND('r', 'select length(v) as n from big where id =' mb) r.n.1, '0' mb * 1048576 - 1
end
call check 'too large', SQLEXECUTE('big', 'INT', 17, 'BLOB', copies('x', 17 * 1048576)) SQLCA.SQLSTATE,
  SQLCA.NATIVECODE, '-1 54000 1153'
parse var SQLCA.SQLERRM 'takes' size 'bytes, more than the server''s max_allowed_packet of' limit 'bytes'
call check 'both sizes named', (size > 17 * 1048576) strip(limit), '1 16777216'
call check 'the connection goes on', SQLCOMMAND('r', 'select count(*) as n from big') r.n.1, '0 2'
call check 'blobs gone', SQLCOMMAND('drop table big'), 0

/* A ? in a string, a backquoted name or a comment is not a placemarker. */
text = "select '?' as a, ""?"" as b, 1 as `c?`, ? as d /* ? */ # ?" || '0a'x || "-- ?" || '0a'x ||,
  ", 'it\'s ?' as e, ? as f, /*! ? */ as g"
call check 'seeming placemarkers', SQLCOMMAND('r', text, 'INT', 1, 'INT', 2, 'INT', 3) r.a.1 r.b.1 r.d.1 r.e.1 r.f.1 r.g.1,,
  "0 ? ? 1 it's ? 2 3"
/* The server reads the placemarkers itself: a value is a token of its own,
   and what the server takes for no placemarker (a ? run into a word) it
   refuses. */
call check 'a value stays one token', SQLCOMMAND('r', 'select 1 as a5, 2 as a, ? as b, -? as c, 3-? as d', 'INT', 5,,
  'INT', -4, 'INT', -1) r.a.1 r.b.1 r.c.1 r.d.1, '0 2 5 4 4'
call check 'run into a word', SQLCOMMAND('r', 'select ?as b', 'INT', 5) SQLCA.NATIVECODE, '-1 1064'
call check 'never another name', SQLCOMMAND('r', 'select a? as v from (select 1 as a, 2 as a5) x', 'INT', 5),
  SQLCA.NATIVECODE, '-1 1064'
call check 'backquoted name kept', SQLCOMMAND('r', 'select 1 as `c?`, ? as `?`', 'INT', 7), 0
call check 'a string that does not end', SQLCOMMAND('r', "select 'a\' as s, ? as v", 'INT', 1) SQLCA.NATIVECODE,,
  '-1 1064'
call check 'no backslash escapes', SQLCOMMAND("SET sql_mode = 'NO_BACKSLASH_ESCAPES'"),
  SQLCOMMAND('r', "select 'a\' as s, ? as v", 'INT', 1) r.s.1 r.v.1, '0 0 a\ 1'
call check 'mode back', SQLCOMMAND('SET sql_mode = DEFAULT'), 0

/* The placemarkers are where the server reads them, in the connection's
   character set and SQL mode: not in a string ended by a character of two
   whose second byte is a backslash, nor in a name ended by one whose second
   is a backquote; double quotes enclose names under ANSI_QUOTES. Run
   without values, such a text is found to have its placemarker as well. */
texts = "sjis~select '" || '955C'x || "' as a, ? as b|gbk~select '" || 'BF5C'x || "' as a, ? as b" ||,
  "|big5~select '" || 'A55C'x || "' as a, ? as b|cp932~select '" || '955C'x || "' as a, ? as b" ||,
  "|sjis~select 1 as `" || '8160'x || "`, ? as b|ANSI_QUOTES~select 1 as " || '"a\", ? as b'
do while texts \= ''
  parse var texts setting '~' text '|' texts
  if setting = 'ANSI_QUOTES' then set = "SET sql_mode = 'ANSI_QUOTES'"
  else set = 'SET NAMES' setting
  call check setting text, SQLCOMMAND(set) SQLCOMMAND('r', text, 'INT', 7) r.b.1, '0 0 7'
  call check setting 'without values', SQLPREPARE('p8', text) SQLOPEN('p8') SQLCA.INTERRM,,
    '0 -61 DABREL-61: 0 bind variables passed. 1 expected.'
  inside = "select '" || left(substr(text, 9), 2) || "?' as a"
  if setting \= 'ANSI_QUOTES' & left(text, 8) = "select '" then
    call check setting 'no placemarker', SQLPREPARE('p8', inside) SQLOPEN('p8') SQLFETCH('p8') c2x(p8.a),,
      '0 0 1' c2x(left(substr(text, 9), 2) || '?')
end
call check 'names and mode back', SQLCOMMAND('SET NAMES utf8mb4') SQLCOMMAND('SET sql_mode = DEFAULT'), '0 0'

/* Counts and forms that are refused. */
call check 'two placemarkers', SQLPREPARE('two', 'select ? as a, ? as b'), 0
refused = "SQLEXECUTE('two', 'INT', 1)~-61 DABREL-61: 1 bind variables passed. 2 expected." ||,
  "|SQLEXECUTE('two', 'INT', 1, 'INT', 2, 'INT', 3)~-61 DABREL-61: 3 bind variables passed. 2 expected." ||,
  "|SQLEXECUTE('two', 'INT', 1, 'INT')~-62 DABREL-62: bind values must be paired" ||,
  "|SQLEXECUTE('two', 'NUMBER', 1, 'INT', 2)~-64 DABREL-64: invalid datatype <NUMBER> specified." ||,
  "|SQLEXECUTE('two', 'FILE:BLOB', 'no-such-file', 'INT', 2)~-86 DABREL-86: <open> on file <no-such-file> failed: No such file or directory." ||,
  "|SQLEXECUTE('two', 'file:BLOB', 'all.bin', 'INT', 2)~-64 DABREL-64: invalid datatype <file:BLOB> specified." ||,
  "|SQLEXECUTE('two', 'types.', 'short.')~-88 DABREL-88: array index counts not equal" ||,
  "|SQLCOMMAND('r', 'select ? as a', 'INT')~-62 DABREL-62: bind values must be paired"
short.0 = 2
do while refused \= ''
  parse var refused call '~' expected '|' refused
  interpret 'got =' call
  call check call, got SQLCA.INTERRM, expected
end
call check 'pairs then fewer', SQLOPEN('two', 'INT', 1, 'INT', 2) SQLFETCH('two') two.b,
  SQLOPEN('two', 'INT', 1) SQLCA.INTERRM, '0 1 2 -61 DABREL-61: 1 bind values passed. 2 expected'
call check 'named form', SQLVARIABLE('STANDARDPLACEMARKERS', 0) SQLOPEN('two', ':a', 1, ':b', 2) SQLCA.INTERRM,,
  '0 -66 DABREL-66: named bind values are not supported by MySQL; set STANDARDPLACEMARKERS to 1 and mark each value with ?'
call check 'no values is still fine', SQLPREPARE('one', 'select 1 as a') SQLOPEN('one'), '0 0'
call check 'positional again', SQLVARIABLE('STANDARDPLACEMARKERS', 1) SQLOPEN('two', 'INT', 5, 'TEXT', 'x'),
  SQLFETCH('two') two.a two.b, '0 0 1 5 x'

/* DESCRIBE runs a statement with the values it was last opened with; one
   never given values must have no placemarkers. */
call check 'describe unbound', SQLPREPARE('dq', 'select ? as a') SQLDESCRIBE('dq') SQLCA.INTERRM,,
  '0 -61 DABREL-61: 0 bind variables passed. 1 expected.'
call check 'describe bound', SQLOPEN('dq', 'TEXT', 'x') SQLCLOSE('dq') SQLDESCRIBE('dq') dq.column.type.1,
  SQLFETCH('dq') dq.a, '0 0 1 VARCHAR 1 x'

/* The SQL text in the status stem keeps its placemarkers, not the values. */
call check 'error text', SQLEXECUTE('ins', 'INT', 1, 'BLOB', 'secret', 'TEXT', 'x') SQLCA.NATIVECODE SQLCA.SQLTEXT,,
  '-1 1062 insert into b values (?, ?, ?)'
call check 'rollback', SQLROLLBACK(), 0
call check 'done', SQLDISCONNECT(), 0
exit 0
