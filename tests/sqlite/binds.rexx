/* Bind values: datatype pairs, two stems, FILE: values, named placemarkers,
   NULLSTRINGIN, and the counts the conversion checks. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'binds.db'), 0
call check 'create', LITECOMMAND('create table v(a, b)'), 0
call check 'prepare', LITEPREPARE('ins', 'insert into v values(?, ?)'), 0

/* Pairs of datatype and value; the datatype's case does not matter. */
call check 'two pairs', LITEEXECUTE('ins', 'TEXT', 'abc', 'int', 5), 0
call check 'stored', Row('select a, b, typeof(b) as t from v', 'a b t'), 'abc|5|text'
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
call check 'no prepared statement left', LITEEXECUTE('ins', 'TEXT', 'x', 'TEXT', 'y'), -61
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

/* A conversion that fails part way leaves the values it converted in their
   slots, and the statement reads what the slots hold (never a buffer the
   conversion replaced, which memcheck would see). */
call check 'prepare pair', LITEPREPARE('pair', 'select ? as v, ? as w'), 0
call check 'open pair', LITEOPEN('pair', 'TEXT', 'a', 'TEXT', 'b'), 0
call check 'fails at the second', LITEOPEN('pair', 'TEXT', copies('x', 1000), 'BAD', 'y'), -64
call check 'slots fetched', LITEFETCH('pair') pair.v pair.w, '1' copies('x', 1000) 'b'
call check 'prepare pair again', LITEPREPARE('pair', 'select ? as v, ? as w'), 0
call check 'open pair again', LITEOPEN('pair', 'TEXT', 'a', 'TEXT', 'b'), 0
call check 'fewer values', LITEOPEN('pair', 'TEXT', copies('y', 1000)), -61
call check 'slots still', LITEFETCH('pair') pair.v pair.w, '1' copies('y', 1000) 'b'

/* A query being read keeps reading the buffers it was bound to, even when a
   failed conversion replaced them. */
call check 'prepare running', LITEPREPARE('running', 'select ? || x as v from (select 1 as x union all select 2)'), 0
call check 'open running', LITEOPEN('running', 'TEXT', 'p'), 0
call check 'first row', LITEFETCH('running') running.v, '1 p1'
call check 'fails while running', LITEOPEN('running', 'TEXT', copies('z', 2000), 'BAD', 'y'), -64
call check 'second row reads the old value', LITEFETCH('running') running.v, '1 p2'

/* Two stems: datatypes and values. */
types.0 = 2; types.1 = 'TEXT'; types.2 = 'INT'
vals.0 = 2; vals.1 = 'from stems'; vals.2 = 42
call check 'two stems', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), 0
call check 'stems stored', Row("select a, b from v where b = '42'", 'a b'), 'from stems|42'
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
call check 'empty file binds null', LITEEXECUTE('ins', 'FILE:TEXT', 'empty.bin', 'TEXT', 'f2'), 0
call check 'empty file stored', Row("select quote(a) as t from v where b = 'f2'", 't'), 'NULL'
call check 'missing file', LITEEXECUTE('ins', 'FILE:BLOB', 'nosuch.bin', 'TEXT', 'f3'), -86
call check 'missing file text', LITECA.INTERRM, 'DABREL-86: <open> on file <nosuch.bin> failed: No such file or directory.'
call check 'a folder', LITEEXECUTE('ins', 'FILE:BLOB', '.', 'TEXT', 'f4'), -86
call check 'a folder text', LITECA.INTERRM, 'DABREL-86: <read> on file <.> failed: Is a directory.'
call check 'lower case prefix', LITEEXECUTE('ins', 'file:BLOB', 'ten.bin', 'TEXT', 'f5'), -64
call check 'lower case text', LITECA.INTERRM, 'DABREL-64: invalid datatype <file:BLOB> specified.'
call check 'file of unknown type', LITEEXECUTE('ins', 'FILE:NUMBER', 'ten.bin', 'TEXT', 'f6'), -64
call check 'unknown type text', LITECA.INTERRM, 'DABREL-64: invalid datatype <NUMBER> specified.'
call check 'none of them stored', Row("select count(*) as t from v where b in ('f3', 'f4', 'f5', 'f6')", 't'), 0

/* No conversion goes beyond its slots. */
call check 'prepare 129', LITEPREPARE('wide', 'select' Placemarkers(129)), 0
call check 'at most 128 pairs looked at', interpretCall('LITEOPEN', 'wide', 129), -61
call check '128 text', LITECA.INTERRM, 'DABREL-61: 128 bind variables passed. 129 expected.'
call check 'as many strings as slots', interpretCall('LITEEXECUTE', 'ins', 256), -61
call check 'slots full text', LITECA.INTERRM, 'DABREL-61: 128 bind variables passed. 2 expected.'
call check 'prepared again after 512', LITEPREPARE('ins', 'insert into v values(?, ?)'), 0
call check 'more strings than slots', interpretCall('LITEEXECUTE', 'ins', 257), -61
call check 'slots text', LITECA.INTERRM, 'DABREL-61: 514 bind values passed. At most 512 can be bound'
types.0 = 257; vals.0 = 257
call check 'stems beyond the slots', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -61
call check 'stem slots text', LITECA.INTERRM, 'DABREL-61: 514 bind values passed. At most 512 can be bound'
types.0 = 6000; vals.0 = 6009
call check 'large counts differ', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -88
types.0 = 99999; vals.0 = '99999 rows'
call check 'large counts', LITEEXECUTE('ins', 'TYPES.', 'VALS.'), -61
call check 'large counts text', LITECA.INTERRM, 'DABREL-61: 199998 bind values passed. At most 512 can be bound'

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
call check 'prepare first beyond', LITEPREPARE('beyond', 'select ?256 as x, :a as y'), 0
call check 'placemarker just beyond', LITEOPEN('beyond', ':a', 'v'), -63
call check 'just beyond text', LITECA.INTERRM,,
  'DABREL-63: substitution variable ":a" at bind pair 1 is placemarker 257; at most 256 can be bound.'
call check 'prepare beyond', LITEPREPARE('beyond', 'select ?300 as x, :a as y'), 0
call check 'placemarker beyond the slots', LITEOPEN('beyond', ':a', 'v'), -63
call check 'beyond text', LITECA.INTERRM,,
  'DABREL-63: substitution variable ":a" at bind pair 1 is placemarker 301; at most 256 can be bound.'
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

/* count placemarkers, comma separated. */
Placemarkers: procedure
  return strip(copies('?,', arg(1)), 't', ',')

/* func(name, 'TEXT', 'x', ...) with the given number of datatype-value pairs. */
interpretCall: procedure expose LITECA.
  parse arg func, name, pairs
  interpret 'answer =' func"('"name"'" || copies(", 'TEXT', 'x'", pairs)")"
  return answer
