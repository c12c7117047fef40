/* Bind values: datatype pairs, two stems, FILE: values, named placemarkers,
   NULLSTRINGIN, and the counts the conversion checks. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'binds.db'), 0
call check 'create', LITECOMMAND('create table v(a, b)'), 0
call check 'prepare', LITEPREPARE('ins', 'insert into v values(?, ?)'), 0

/* Pairs of datatype and value; the datatype's case does not matter. */
call check 'two pairs', LITEEXECUTE('ins', 'TEXT', 'abc', 'int', 5), 0
call check 'stored', Row('select a, b, typeof(b) as t from v', 'a b t'), 'abc|5|integer'
call check 'unpaired', LITEEXECUTE('ins', 'TEXT', 'abc', 'INT'), -62
call check 'unpaired text', LITECA.INTERRM, 'DABREL-62: bind values must be paired'
call check 'one value is unpaired', LITEEXECUTE('ins', 1), -62
call check 'unknown datatype', LITEEXECUTE('ins', 'NUMBER', 5, 'INT', 1), -64
call check 'unknown datatype text', LITECA.INTERRM, 'DABREL-64: invalid datatype <NUMBER> specified.'
call check 'second datatype unknown', LITEEXECUTE('ins', 'INT', 5, 'INTEGERS', 1), -64
call check 'nothing inserted', Row('select count(*) as t from v', 't'), 1

/* Fewer values than the last execution of the same statement. */
call check 'one pair after two', LITEEXECUTE('ins', 'TEXT', 'x'), -61
call check 'fewer text', LITECA.INTERRM, 'DABREL-61: 1 bind values passed. 2 expected'
call check 'no values after two', LITEEXECUTE('ins'), -61
call check 'count text', LITECA.INTERRM, 'DABREL-61: 0 bind variables passed. 2 expected.'
call check 'usable after a count mismatch', LITEEXECUTE('ins', 'TEXT', 'x', 'TEXT', 'y'), 0
call check 'prepared again', LITEPREPARE('ins', 'insert into v values(?, ?)'), 0
call check 'a new text starts from no values', LITEEXECUTE('ins', 'TEXT', 'p', 'TEXT', 'q'), 0
call check 'more values than placemarkers', LITEEXECUTE('ins', 'TEXT', 1, 'TEXT', 2, 'TEXT', 3), -61
call check 'more text', LITECA.INTERRM, 'DABREL-61: 3 bind variables passed. 2 expected.'
call check 'prepared once more', LITEPREPARE('ins', 'insert into v values(?, ?)'), 0

/* The same slot, a shorter value: exactly the new bytes. */
call check 'one', LITEPREPARE('one', 'insert into v values(?, null)'), 0
call check 'hello', LITEEXECUTE('one', 'TEXT', 'hello'), 0
call check 'hi', LITEEXECUTE('one', 'TEXT', 'hi'), 0
call check 'hi stored', Row("select a, length(a) as t from v where a like 'h%' order by rowid desc", 'a t'), 'hi|2'

/* A conversion that fails part way leaves the statement without values:
   nothing is read until it is opened again with good ones (never a mix of
   two calls' values, nor a buffer the conversion replaced, which memcheck
   would see). */
call check 'prepare pair', LITEPREPARE('pair', 'select ? as v, ? as w'), 0
call check 'open pair', LITEOPEN('pair', 'TEXT', 'a', 'TEXT', 'b'), 0
call check 'fails at the second', LITEOPEN('pair', 'TEXT', copies('x', 1000), 'BAD', 'y'), -64
call check 'nothing to fetch', LITEFETCH('pair'), -26
call check 'open pair again', LITEOPEN('pair', 'TEXT', 'a', 'TEXT', 'b') LITEFETCH('pair') pair.v pair.w, '0 1 a b'
call check 'fewer values', LITEOPEN('pair', 'TEXT', copies('y', 1000)), -61
call check 'still nothing', LITEFETCH('pair'), -26
call check 'good values again', LITEOPEN('pair', 'TEXT', 'c', 'TEXT', 'd') LITEFETCH('pair') pair.v pair.w, '0 1 c d'

/* A query being read stops when it is opened again with values that fail,
   and starts afresh with the next good ones. */
call check 'prepare running', LITEPREPARE('running', 'select ? || x as v from (select 1 as x union all select 2)'), 0
call check 'open running', LITEOPEN('running', 'TEXT', 'p'), 0
call check 'first row', LITEFETCH('running') running.v, '1 p1'
call check 'fails while running', LITEOPEN('running', 'TEXT', copies('z', 2000), 'BAD', 'y'), -64
call check 'stopped', LITEFETCH('running'), -26
call check 'afresh', LITEOPEN('running', 'TEXT', 'q') LITEFETCH('running', 5) running.v.1 running.v.2, '0 2 q1 q2'

/* Two stems: datatypes and values. */
types.0 = 2; types.1 = 'TEXT'; types.2 = 'INT'
vals.0 = 2; vals.1 = 'from stems'; vals.2 = 42
call check 'two stems', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), 0
call check 'stems stored', Row("select a, b from v where b = 42", 'a b'), 'from stems|42'
vals.0 = 3
call check 'counts differ', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -88
call check 'counts text', LITECA.INTERRM, 'DABREL-88: array index counts not equal'
call check 'no count variable', LITEEXECUTE('ins', 'NOSTEM.', 'VALS.'), -10
call check 'no count text', LITECA.INTERRM, 'DABREL-10: rexx variable not found'
call check 'no second count', LITEEXECUTE('ins', 'TYPES.', 'NOSTEM.'), -10
call check 'stem without stop is a value', LITEEXECUTE('ins', 'TYPES.', 'VALS'), -64

/* NULLSTRINGIN: only a value exactly equal to it binds NULL. */
call check 'empty binds null', LITEEXECUTE('ins', 'TEXT', '', 'TEXT', 'empty'), 0
call check 'omitted binds null', LITEEXECUTE('ins', 'TEXT', , 'TEXT', 'omitted'), 0
call check 'nulls', Row("select count(*) as t from v where a is null and b in ('empty', 'omitted')", 't'), 2
call check 'nullstringin', LITEVARIABLE('NULLSTRINGIN', 'NULL'), 0
call check 'null word', LITEEXECUTE('ins', 'TEXT', 'NULL', 'TEXT', 'w1'), 0
call check 'longer word', LITEEXECUTE('ins', 'TEXT', 'NULLS', 'TEXT', 'w2'), 0
call check 'shorter word', LITEEXECUTE('ins', 'TEXT', 'NUL', 'TEXT', 'w3'), 0
call check 'empty word', LITEEXECUTE('ins', 'TEXT', '', 'TEXT', 'w4'), 0
call check 'other case', LITEEXECUTE('ins', 'TEXT', 'null', 'TEXT', 'w5'), 0
call check 'bound as', Rows("select b, quote(a) as t from v where b like 'w%' order by b", 'b t'),,
  "w1 NULL|w2 'NULLS'|w3 'NUL'|w4 ''|w5 'null'"
call check 'nullstringin back', LITEVARIABLE('NULLSTRINGIN', ''), 0

/* FILE: values: the file's bytes; errors name the file and the system's text. */
call charout 'ten.bin', '0123456789'
call charout 'ten.bin'
call charout 'empty.bin', ''
call charout 'empty.bin'
call check 'file', LITEEXECUTE('ins', 'FILE:BLOB', 'ten.bin', 'TEXT', 'f1'), 0
call check 'file stored', Row("select a, length(a) as t from v where b = 'f1'", 'a t'), '0123456789|10'
call check 'empty file binds an empty value', LITEEXECUTE('ins', 'FILE:TEXT', 'empty.bin', 'TEXT', 'f2'), 0
call check 'empty file stored', Row("select quote(a) as t from v where b = 'f2'", 't'), "''"
/* NULLSTRINGIN is compared with the name the script wrote, never with the
   file's content. */
call charout 'x.bin', 'x'
call charout 'x.bin'
files = 'BLOB empty.bin blob 0|TEXT empty.bin text 0|INTEGER empty.bin text 0|BLOB x.bin blob 1'
do while files \= ''
  parse var files type file typeof length '|' files
  call check 'file' file 'as' type, LITECOMMAND('r', 'select typeof(?) as ty, length(?) as n', 'FILE:'type, file,,
    'FILE:'type, file) r.ty.1 r.n.1, '0' typeof length
end
call check 'no name stands for NULL', LITECOMMAND('r', 'select typeof(?) as ty', 'FILE:BLOB', '') r.ty.1, '0 null'
call check 'nullstringin x', LITEVARIABLE('NULLSTRINGIN', 'x.bin'), 0
call check 'a name that is nullstringin', LITECOMMAND('r', 'select typeof(?) as ty', 'FILE:BLOB', 'x.bin') r.ty.1,,
  '0 null'
call check 'content that is nullstringin', LITEVARIABLE('NULLSTRINGIN', 'x') LITECOMMAND('r', 'select ? as v',,
  'FILE:TEXT', 'x.bin') r.v.1, '0 0 x'
call check 'nullstringin back', LITEVARIABLE('NULLSTRINGIN', ''), 0
call check 'missing file', LITEEXECUTE('ins', 'FILE:BLOB', 'nosuch.bin', 'TEXT', 'f3'), -86
call check 'missing file text', LITECA.INTERRM, 'DABREL-86: <open> on file <nosuch.bin> failed: No such file or directory.'
call check 'a folder', LITEEXECUTE('ins', 'FILE:BLOB', '.', 'TEXT', 'f4'), -86
call check 'a folder text', LITECA.INTERRM, 'DABREL-86: <read> on file <.> failed: Is a directory.'
call check 'lower case prefix', LITEEXECUTE('ins', 'file:BLOB', 'ten.bin', 'TEXT', 'f5'), -64
call check 'lower case text', LITECA.INTERRM, 'DABREL-64: invalid datatype <file:BLOB> specified.'
call check 'file of unknown type', LITEEXECUTE('ins', 'FILE:NUMBER', 'ten.bin', 'TEXT', 'f6'), -64
call check 'unknown type text', LITECA.INTERRM, 'DABREL-64: invalid datatype <NUMBER> specified.'
call check 'none of them stored', Row("select count(*) as t from v where b in ('f3', 'f4', 'f5', 'f6')", 't'), 0

/* Files longer than the engine takes (1,000,000,000 bytes) are refused with
   the engine's message before they are read: sparse files just over 1 GB,
   2 GiB and 4 GiB. Nothing is stored. */
sizes = 1000000001 2147483649 4294967301
do i = 1 to words(sizes)
  address system 'truncate -s' word(sizes, i) 'big.bin'
  call check 'too big' word(sizes, i), LITEEXECUTE('ins', 'FILE:BLOB', 'big.bin', 'TEXT', 'big'),
    LITECA.SQLERRM, '-1 string or blob too big'
  call check 'too big text' word(sizes, i), LITECA.SQLTEXT, 'insert into v values(?, ?)'
end
call check 'none stored', Row("select count(*) as t from v where b = 'big'", 't'), 0
address system 'truncate -s 3000000 big.bin'
call check 'sparse 3 MB', LITEEXECUTE('ins', 'FILE:BLOB', 'big.bin', 'TEXT', 'sparse'), 0
call check 'stored whole', Row("select length(a) as n, typeof(a) as t from v where b = 'sparse'", 'n t'), '3000000|blob'
address system 'rm -f big.bin'

/* A file that reports no size but has content is read to its end; a FIFO
   or a device is refused before it is opened (a FIFO would wait for ever). */
call check 'proc file', LITEEXECUTE('ins', 'FILE:TEXT', '/proc/self/status', 'TEXT', 'proc'), 0
call check 'proc content', Row("select substr(a, 1, 5) as a, length(a) > 50 as t from v where b = 'proc'", 'a t'), 'Name:|1'
address system 'mkfifo pipe.fifo'
call check 'fifo refused', LITEEXECUTE('ins', 'FILE:BLOB', 'pipe.fifo', 'TEXT', 'fifo'), -86
call check 'fifo text', LITECA.INTERRM, 'DABREL-86: <open> on file <pipe.fifo> failed: a FIFO, not a regular file.'
call check 'device refused', LITEEXECUTE('ins', 'FILE:BLOB', '/dev/zero', 'TEXT', 'dev'), -86
call check 'device text', LITECA.INTERRM, 'DABREL-86: <open> on file </dev/zero> failed: a character device, not a regular file.'
call check 'nothing from them', Row("select count(*) as t from v where b in ('fifo', 'dev')", 't'), 0

/* The declared datatype decides how a value binds; a value that does not
   read as its datatype binds as text, as does every other datatype. */
call check 'integer compares as a number', LITECOMMAND('r', 'select ? < 10 as lt, typeof(?) as ty', 'INTEGER', 9, 'INTEGER', 9),
  r.lt.1 r.ty.1, '0 1 integer'
cases = 'INTEGER 9 integer|INT -9223372036854775808 integer|INTEGER PRIMARY KEY +42 integer|',
  || 'INTEGER 9223372036854775808 text|INTEGER 1.0 text|INTEGER 12abc text|',
  || 'FLOAT 1.5 real|FLOAT 5 real|FLOAT -2.5e-10 real|FLOAT inf text|FLOAT 1e999 text|',
  || 'NUMERIC 12 integer|NUMERIC 12.5 real|NUMERIC 1E3 real|NUMERIC twelve text|',
  || 'BOOLEAN 0 integer|BOOLEAN 1 integer|BOOLEAN 2 text|BOOLEAN true text|',
  || 'BLOB abc blob|TEXT 9 text|VARCHAR 1.5 text|CHAR 7 text|DATETIME 2024-01-01 text|TIMESTAMP 1 text'
do while cases \== ''
  parse var cases oneCase '|' cases
  type = subword(oneCase, 1, words(oneCase) - 2)
  parse value subword(oneCase, words(oneCase) - 1) with val expected
  call check 'bound as' type val, LITECOMMAND('r', 'select typeof(?) as ty', type, val) r.ty.1, '0' expected
end
call check 'boolean in a comparison', LITECOMMAND('r', 'select ? = 1 as t', 'BOOLEAN', 1) r.t.1, '0 1'
call check 'nullstringin first', LITECOMMAND('r', 'select typeof(?) as ty', 'INTEGER', '') r.ty.1, '0 null'
call check 'file as blob', LITECOMMAND('r', 'select typeof(?) as ty, length(?) as n', 'FILE:BLOB', 'ten.bin', 'FILE:BLOB', 'ten.bin'),
  r.ty.1 r.n.1, '0 blob 10'
call check 'file of digits as integer', LITECOMMAND('r', 'select typeof(?) as ty, ? as v', 'FILE:INTEGER', 'ten.bin',,
  'FILE:INTEGER', 'ten.bin') r.ty.1 r.v.1, '0 integer 123456789'

/* As many values as the engine takes (Debian's SQLite: 250000 placemarkers);
   beyond that -61 with the true numbers, before a stem is read. */
call check 'prepare 129', LITEPREPARE('wide', 'select length(' Concatenated(129) ') as n'), 0
call check 'all 129 bound', interpretCall('LITEOPEN', 'wide', 129) LITEFETCH('wide') wide.n, '0 1 129'
call check 'more values than placemarkers', interpretCall('LITEEXECUTE', 'ins', 256), -61
call check 'their number', LITECA.INTERRM, 'DABREL-61: 256 bind variables passed. 2 expected.'
call check 'prepared again after 256', LITEPREPARE('ins', 'insert into v values(?, ?)'), 0
types.0 = 250001; vals.0 = 250001
call check 'stems beyond the engine', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -61
call check 'beyond text', LITECA.INTERRM, 'DABREL-61: 250001 bind values passed. At most 250000 can be bound'
types.0 = 6000; vals.0 = 6009
call check 'large counts differ', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -88
types.0 = 999999; vals.0 = '999999 rows'
call check 'large counts', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -61
call check 'large counts text', LITECA.INTERRM, 'DABREL-61: 999999 bind values passed. At most 250000 can be bound'

/* A multi-row insert: 500 rows of 5 columns, 2500 values from two stems. */
call check 'bulk table', LITECOMMAND('create table bulk(a integer, b text, c real, d text, e integer)'), 0
text = 'insert into bulk values'
do r = 1 to 500
  text = text || left(',', r > 1) '(?, ?, ?, ?, ?)'
  do c = 1 to 5
    k = 5 * (r - 1) + c
    bt.k = word('INTEGER TEXT FLOAT TEXT INTEGER', c)
    bv.k = word(r 'row'r r'.5' 'x' (r * 2), c)
  end
end
bt.0 = 2500; bv.0 = 2500
call check 'bulk insert', LITECOMMAND(, text, 'BT.', 'BV.') LITECA.ROWCOUNT, '0 500'
call check 'bulk stored', Row('select count(*) as n, sum(a) as sa, sum(e) as se, max(b) as mb, sum(c) as sc from bulk',,
  'n sa se mb sc'), '500|125250|250500|row99|125500.0'
call check 'bulk prepared', LITEPREPARE('bulk', text), 0
call check 'bulk executed', LITEEXECUTE('bulk', 'BT.', 'BV.') LITECA.ROWCOUNT, '0 500'
call check 'bulk twice', Row('select count(*) as n from bulk', 'n'), 1000

/* Named placemarkers: names exactly as the statement has them. */
call check 'named form', LITEVARIABLE('STANDARDPLACEMARKERS', 0), 0
call check 'prepare named', LITEPREPARE('named', 'insert into v values(:a, $b)'), 0
call check 'by name', LITEEXECUTE('named', '$b', 'n1', ':a', 'x'), 0
call check 'by name stored', Row("select a, b from v where b = 'n1'", 'a b'), 'x|n1'
bad = 'a|:nosuch|:A|:|$|.'
do while bad \== ''
  parse var bad name '|' bad
  call check 'bad name' name, LITEEXECUTE('named', name, 'x'), -63
  call check 'bad name text' name, LITECA.INTERRM, 'DABREL-63: invalid substitution variable name "'name'" at bind pair 1.'
end
call check 'second pair bad', LITEEXECUTE('named', ':a', 'x', 'b', 'y'), -63
call check 'second pair text', LITECA.INTERRM, 'DABREL-63: invalid substitution variable name "b" at bind pair 2.'
call check 'named unpaired', LITEEXECUTE('named', ':a'), -62
call check 'named fewer', LITEEXECUTE('named', ':a', 'x'), -61
call check 'named fewer text', LITECA.INTERRM, 'DABREL-61: 1 bind values passed. 2 expected'
pairs.0 = 4; pairs.1 = ':a'; pairs.2 = 'p'; pairs.3 = '$b'; pairs.4 = 'n2'
call check 'names and values in one stem', LITEEXECUTE('named', '.', 'PAIRS.'), 0
names.0 = 2; names.1 = '$b'; names.2 = ':a'
vals.0 = 2; vals.1 = 'n3'; vals.2 = 'q'
call check 'names and values in two stems', LITEEXECUTE('named', '.', 'NAMES.', 'VALS.'), 0
call check 'stems stored', Rows("select a, b from v where b in ('n2', 'n3') order by b", 'a b'), 'p n2|q n3'
call check 'dot with too many', LITEEXECUTE('named', '.', 'NAMES.', 'VALS.', 'X.'), -1
call check 'no message', LITECA.INTCODE LITECA.SQLCODE, '0 0'
call check 'dot without stem', LITEEXECUTE('named', '.', 'PAIRS'), -63
call check 'prepare last slot', LITEPREPARE('last', 'select ?255 as x, :a as y'), 0
call check 'placemarker in the last slot', LITEOPEN('last', ':a', 'v'), -61
call check 'last slot text', LITECA.INTERRM, 'DABREL-61: 1 bind variables passed. 256 expected.'
call check 'prepare beyond', LITEPREPARE('beyond', 'select ?300 as x, :a as y'), 0
call check 'placemarker beyond 256', LITEOPEN('beyond', ':a', 'v'), -61
call check 'beyond text', LITECA.INTERRM, 'DABREL-61: 1 bind variables passed. 301 expected.'
/* 300 named placemarkers, from one stem of names and values. */
text = 'select :p1'
do i = 2 to 300
  text = text '+ :p'i
end
call check 'prepare 300 names', LITEPREPARE('names300', text 'as total'), 0
do i = 1 to 300
  k = 2 * i - 1; np.k = ':p'i
  k = 2 * i; np.k = i
end
np.0 = 600
call check 'all 300 by name', LITEOPEN('names300', '.', 'NP.') LITEFETCH('names300') names300.total, '0 1 45150'

/* A placemarker that gets no value in a call is refused, never bound to the
   value of an earlier call or to NULL; a name given twice binds its last value. */
call check 'prepare two names', LITEPREPARE('two', 'select :a as a, :b as b'), 0
call check 'both given', LITEOPEN('two', ':a', 'A1', ':b', 'B1') LITEFETCH('two') two.a two.b, '0 1 A1 B1'
call check 'a twice', LITEOPEN('two', ':a', 'A2', ':a', 'A3') LITEFETCH('two'), '-61 -26'
call check 'b twice', LITEOPEN('two', ':b', 'B2', ':b', 'B3') LITEFETCH('two'), '-61 -26'
call check 'a twice and b', LITEOPEN('two', ':a', 'A2', ':b', 'B2', ':a', 'A3') LITEFETCH('two') two.a two.b,,
  '0 1 A3 B2'
call check 'a fresh statement', LITEPREPARE('two', 'select :a as a, :b as b'),
  LITEOPEN('two', ':b', 'B2', ':b', 'B3') LITECA.INTERRM, '0 -61 DABREL-61: 1 bind variables passed. 2 expected.'
call check 'positional form', LITEVARIABLE('STANDARDPLACEMARKERS', 1), 0
exit 0

/* Row r (1 by default) of a query: the named columns joined by '|'. */
Row: procedure expose LITECA.
  parse arg query, cols, r
  if r == '' then r = 1
  if LITECOMMAND('RW', query) \== 0 then return 'failed:' LITECA.SQLERRM LITECA.INTERRM
  line = ''
  do idx = 1 to words(cols)
    line = line'|'value('RW.'word(cols, idx)'.'r)
  end
  return substr(line, 2)

/* Every row of a query: its named columns joined by ' ', the rows by '|'. */
Rows: procedure expose LITECA.
  parse arg query, cols
  if LITECOMMAND('RS', query) \== 0 then return 'failed:' LITECA.SQLERRM LITECA.INTERRM
  line = ''
  do r = 1 to value('RS.'word(cols, 1)'.0')
    one = ''
    do idx = 1 to words(cols)
      one = one value('RS.'word(cols, idx)'.'r)
    end
    line = line'|'strip(one, 'l')
  end
  return substr(line, 2)

/* count placemarkers joined by ||. */
Concatenated: procedure
  return strip(copies('?||', arg(1)), 't', '|')

/* func(name, 'TEXT', 'x', ...) with the given number of datatype-value pairs. */
interpretCall: procedure expose LITECA.
  parse arg func, name, pairs
  interpret 'answer =' func"('"name"'" || copies(", 'TEXT', 'x'", pairs)")"
  return answer
