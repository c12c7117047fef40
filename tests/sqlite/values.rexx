/* Values in and out whole: NUL bytes, binary files, zero-length BLOBs, REAL
   formatting, 64-bit integers at their limits, UTF-8 text. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'values.db'), 0
call check 'create', LITECOMMAND('create table w(k integer primary key, i integer, x)'), 0
call check 'nullstringout', LITEVARIABLE('NULLSTRINGOUT', '<null>'), 0

/* A column value holding NUL bytes reaches the script at its full length. */
nulText = 'a'd2c(0)'b'd2c(0)
query = "select x'00410042' as bin, 'a' || char(0) || 'b' || char(0) as txt"
call check 'command', LITECOMMAND('q', query), 0
call check 'command blob', c2x(q.bin.1), '00410042'
call check 'command text', c2x(q.txt.1), c2x(nulText)
call check 'prepare', LITEPREPARE('f', query), 0
call check 'open', LITEOPEN('f'), 0
call check 'fetch one', LITEFETCH('f'), 1
call check 'fetch blob', c2x(f.bin), '00410042'
call check 'fetch text', c2x(f.txt), c2x(nulText)
call check 'open again', LITEPREPARE('f', query) LITEOPEN('f'), '0 0'
call check 'fetch batch', LITEFETCH('f', 5), 1
call check 'batch blob', c2x(f.bin.1), '00410042'
call check 'describe', LITEPREPARE('d', query) LITEDESCRIBE('d'), '0 2'
call check 'described', d.column.name.1 d.column.name.2 '['d.column.type.1']', 'bin txt []'

/* A bound value with NUL bytes is bound whole. */
call check 'prepare insert', LITEPREPARE('ins', 'insert into w(k, x) values(?, ?)'), 0
call check 'bind nul', LITEEXECUTE('ins', 'INT', 1, 'TEXT', nulText), 0
call check 'stored whole', LITECOMMAND('r', 'select hex(x) as h from w where k = 1') r.h.1, '0' c2x(nulText)

/* A binary file bound with FILE: and read back, byte for byte. */
allBytes = xrange('00'x, 'ff'x)
call charout 'all.bin', allBytes
call charout 'all.bin'
call check 'file written', stream('all.bin', 'c', 'query size'), 256
call check 'bind file', LITEEXECUTE('ins', 'INT', 2, 'FILE:BLOB', 'all.bin'), 0
call check 'engine has the bytes', LITECOMMAND('r', 'select hex(x) as h from w where k = 2') r.h.1, '0' c2x(allBytes)
call check 'read back', LITECOMMAND('r', 'select x from w where k = 2'), 0
call check 'identical', r.x.1 == allBytes, 1
call check 'fetched back', LITEPREPARE('f', 'select x from w where k = 2') LITEOPEN('f') LITEFETCH('f'), '0 0 1'
call check 'fetched identical', f.x == allBytes, 1
call check 'as a blob', LITECOMMAND('r', 'select cast(x as blob) as x from w where k = 2'), 0
call check 'blob identical', r.x.1 == allBytes, 1

/* A zero-length BLOB is an empty value, not NULL. */
call check 'empty blob', LITECOMMAND('z', "select x'' as e, zeroblob(0) as zb, null as n"), 0
call check 'empty, empty, null', '['z.e.1']['z.zb.1']['z.n.1']', '[][][<null>]'
call check 'stored empty blob', LITECOMMAND("insert into w(k, x) values(3, x'')"), 0
call check 'fetched empty blob', LITEPREPARE('f', 'select x from w where k = 3') LITEOPEN('f') LITEFETCH('f') '['f.x']', '0 0 1 []'
call check 'described column', LITEPREPARE('d', 'select x from w where k = 3') LITEDESCRIBE('d') '['d.column.type.1']', '0 1 []'

/* REAL values as the engine writes them. */
call check 'reals', LITECOMMAND('r', 'select 1.5 as r1, 100.0 as r2, 0.1 as r3, 1e300 as r4, 1.0 / 3 as r5, -2.5e-10 as r6'), 0
call check 'real text', r.r1.1 r.r2.1 r.r3.1 r.r4.1 r.r5.1 r.r6.1, '1.5 100.0 0.1 1.0e+300 0.333333333333333 -2.5e-10'

/* 64-bit integers at their limits, as literals and bound as text. */
call check 'limits', LITECOMMAND('r', 'select 9223372036854775807 as hi, -9223372036854775808 as lo'), 0
call check 'limit text', r.hi.1 r.lo.1, '9223372036854775807 -9223372036854775808'
call check 'prepare ints', LITEPREPARE('ints', 'insert into w(k, i) values(?, ?)'), 0
call check 'bind max', LITEEXECUTE('ints', 'INT', 10, 'INT', '9223372036854775807'), 0
call check 'bind min', LITEEXECUTE('ints', 'INT', 11, 'INT', '-9223372036854775808'), 0
call check 'bind beyond', LITEEXECUTE('ints', 'INT', 12, 'INT', '9223372036854775808'), 0
call check 'read ints', LITECOMMAND('r', 'select i, typeof(i) as t from w where k >= 10 order by k'), 0
call check 'ints', r.i.1 r.t.1 r.i.2 r.t.2 r.t.3, '9223372036854775807 integer -9223372036854775808 integer real'
call check 'beyond is real', r.i.3, '9.22337203685478e+18'

/* UTF-8 text: bytes in, the same bytes out; the engine counts characters. */
utf = 'Gr'||'c3bc'x||'c39f'x||'e, '||'e697a5e69cace8aa9e'x||' '||'f09f9880'x
call check 'bind utf-8', LITEEXECUTE('ins', 'INT', 20, 'TEXT', utf), 0
call check 'read utf-8', LITECOMMAND('r', 'select x, length(x) as chars from w where k = 20'), 0
call check 'same bytes', r.x.1 == utf, 1
call check 'characters', r.chars.1 length(utf), '12 23'
call check 'literal utf-8', LITECOMMAND('r', "select '"utf"' as x") (r.x.1 == utf), '0 1'
exit 0
