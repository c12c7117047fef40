/* Bad input for every function of the build: wrong argument counts, omitted
   and empty arguments, names of 300 characters, NUL bytes in names and values,
   numbers that are not plain unsigned decimals, values of 1 MB. Every call
   gives its documented result or the interpreter's incorrect call, and leaves
   the status stem as the function writes it.

   The same script runs under every build, which finds the name of its
   back-end's tests (sqlite, mysql, pg) in REXX_TEST_BACKEND and its prefix
   in REXX_TEST_PREFIX; the table's first column says which back-ends a row
   is for: * all, or their names. Columns:
     back-ends | function (without prefix; = checks an expression) | arguments
               | expected result | message
   Columns are separated by a bar between blanks; arguments are REXX
   expressions separated by commas, an empty one omitted.
   The expected result is an expression, or "call" for the incorrect call
   (SYNTAX 40) after the status stem was cleared, "call kept" for one that
   comes before the clearing, "call error" for one after a database error.
   The row SWEEP runs the sweep below. For a result -n the message is what INTERRM
   holds after "DABREL-nn: "; for -1 it is SQLCA.SQLERRM, or its beginning
   when written after a "^". Before every row the status stem is made to show
   internal error 19, so that the row also shows whether the call cleared it. */
options NOEXT_COMMANDS_AS_FUNCS
backend = value('REXX_TEST_BACKEND',,'ENVIRONMENT')
prefix = value('REXX_TEST_PREFIX',,'ENVIRONMENT')
insertid = prefix'GETINSERTID'
if backend = 'mysql' then insertid = 'MYGETINSERTID'  /* one name in every MySQL build */
/* Names and text settings hold 255 characters in every build. */
limit = 255
ca = prefix'CA'
/* The private server's account, where the back-end has one. */
hasServer = value('REXX_TEST_MARIADB',,'ENVIRONMENT') || value('REXX_TEST_POSTGRES',,'ENVIRONMENT') \= ''
server = word('DABREL PELMAR', 1 + (value('REXX_TEST_POSTGRES',,'ENVIRONMENT') \= ''))
user = value(server'_TEST_USER',,'ENVIRONMENT')
password = value(server'_TEST_PASSWORD',,'ENVIRONMENT')
db = value(server'_TEST_DATABASE',,'ENVIRONMENT')
long = copies('n', 300)
longest = copies('n', limit)
longname = translate(longest)
toolong = 'identifier is too long; max length is' limit
nul = 'ab'||'00'x||'cd'
mb = copies('x', 1048576)
noclear = 'LOADFUNCS GETDATA DROPFUNCS'
shared = 'prefix backend hasServer limit insertid ca server user password db long longest longname toolong nul mb'

first = 0
do line = 1 to sourceline() until first > 0
  if sourceline(line) = 'TABLE' then first = line + 1
end
do line = first while sourceline(line) \= 'END'
  row = sourceline(line)
  if strip(row) = '' | left(strip(row), 2) = '--' then iterate
  parse var row backends ' | ' function ' | ' arguments ' | ' expected ' | ' message
  if wordpos(backend, backends) = 0 & strip(backends) \= '*' then iterate
  function = strip(function)
  label = 'line' line':' function'('strip(arguments)')'
  if length(label) > 80 then label = left(label, 77)'...'
  if function = 'SWEEP' then do
    call Sweep
    iterate
  end
  if function = '=' then do
    interpret 'actual =' arguments
    interpret 'wanted =' expected
    call check label, actual, wanted
    iterate
  end
  call Prime
  result = Try(function, arguments)
  if abbrev(strip(expected), 'call') then do
    call check label, result, '*incorrect call*'
    select
      when wordpos('kept', expected) > 0 then call check label': status kept', value(ca'.INTCODE'), -19
      when wordpos('error', expected) > 0 then
        call check label': database error', value(ca'.INTCODE') value(ca'.SQLCODE'), '-1 -1'
      otherwise call check label': status cleared', value(ca'.INTCODE'), 0
    end
    iterate
  end
  interpret 'wanted =' expected
  call check label, result, wanted
  if datatype(wanted, 'W') & wanted < -1 then do
    text = 'DABREL-'right(-wanted, 2, '0')':'
    call check label': code', value(ca'.INTCODE') value(ca'.SQLCODE'), wanted 0
    if strip(message) = '' then call check label': message', word(value(ca'.INTERRM'), 1), text
    else do
      interpret 'message =' message
      call check label': message', value(ca'.INTERRM'), text message
    end
  end
  else if wanted == -1 then do
    call check label': codes', value(ca'.SQLCODE') value(ca'.INTCODE') value(ca'.INTERRM'),,
      '-1 -1 DABREL-1: Database Error'
    errm = value(ca'.SQLERRM')
    select
      when strip(message) = '' then call check label': has a message', errm \== '', 1
      when left(strip(message), 1) = '^' then do
        interpret 'message =' substr(strip(message), 2)
        call check label': message', left(errm, length(message)), message
      end
      otherwise
        interpret 'message =' message
        call check label': message', errm, message
    end
  end
  else if wordpos(function, noclear) > 0 then call check label': status kept', value(ca'.INTCODE'), -19
  else call check label': status cleared', value(ca'.INTCODE') value(ca'.SQLCODE'), '0 0'
end
exit 0

/* Shows internal error 19 in the status stem. */
Prime:
  interpret 'call' prefix'VARIABLE ""'
  if result \= -19 then say 'not ok priming gave' result
  return

/* Calls the function with the arguments, written as expressions separated by
   the commas outside quotes and parentheses; the result, or *incorrect call*
   when the interpreter raised error 40. Not a procedure: the function sets its
   variables where the table's rows can read them. */
Try:
  parse arg try.function, try.text
  try.name = prefix || try.function
  if try.function = 'GETINSERTID' then try.name = insertid
  /* The table writes placemarkers as ?; pelmar numbers them $1, $2, ... */
  if backend = 'pg' then do try.k = 1 while pos('?', try.text) > 0
    try.at = pos('?', try.text)
    try.text = left(try.text, try.at - 1)'$'try.k || substr(try.text, try.at + 1)
  end
  try.list = ''
  try.n = 1
  try.piece = ''
  try.depth = 0
  try.quote = ''
  do try.i = 1 to length(try.text) + 1
    try.c = substr(try.text, try.i, 1)
    if try.i > length(try.text) | (try.c = ',' & try.depth = 0 & try.quote = '') then do
      if strip(try.piece) \= '' then do
        interpret 'try.value.'try.n '=' try.piece
        try.list = try.list 'try.value.'try.n
      end
      if try.i <= length(try.text) then try.list = try.list','
      try.n = try.n + 1
      try.piece = ''
      iterate
    end
    try.piece = try.piece || try.c
    select
      when try.quote \= '' then if try.c = try.quote then try.quote = ''
      when try.c = "'" | try.c = '"' then try.quote = try.c
      when try.c = '(' then try.depth = try.depth + 1
      when try.c = ')' then try.depth = try.depth - 1
      otherwise nop
    end
  end
  signal on syntax name Refused
  interpret 'try.result =' try.name'('try.list')'
  /* pelmar keeps a transaction failed after a failing statement: with
     AUTOCOMMIT 1 (which a connect resets) each row's failure is its own. */
  if backend = 'pg' & try.function = 'CONNECT' & try.result = 0 then interpret 'try.ignored =' prefix'VARIABLE("AUTOCOMMIT", 1)'
  return try.result
Refused:
  if rc = 40 then return '*incorrect call*'
  return 'error' rc

/* Every argument position of every function (but DROPFUNCS) once with each
   kind of bad value: whatever the result, nothing crashes and the status stem
   agrees with it. */
Sweep:
  functions = 'CONNECT 5 DISCONNECT 1 DEFAULT 1 COMMIT 1 ROLLBACK 1 COMMAND 3 PREPARE 2 DISPOSE 1',
    'EXECUTE 3 OPEN 3 CLOSE 1 FETCH 2 GETDATA 2 VARIABLE 2 GETINFO 3 DESCRIBE 2 DATASOURCES 1',
    'TABLES 5 COLUMNS 5 LOADFUNCS 2 GETINSERTID 2'
  values = "''~nul~long~mb~'abc'~'-1'~'+5'~'99999999999'~'1e3'~' 3'"
  do while functions \= ''
    parse var functions function positions functions
    /* a host name would be looked up outside this machine */
    if function = 'CONNECT' & hasServer then positions = 4
    do position = 1 to positions
      do sw.v = 1 to countstr('~', values) + 1
        /* a password of 1 MB: see pelmar's CONNECT row */
        if function = 'CONNECT' & backend = 'pg' & position = 3 & Piece(values, sw.v) = 'mb' then iterate
        /* the other positions hold a harmless name */
        arguments = ''
        do sw.p = 1 to positions
          if sw.p = position then arguments = arguments || Piece(values, sw.v)
          else if sw.p < position then arguments = arguments"'sweep'"
          if sw.p < positions then arguments = arguments','
        end
        label = 'sweep' function'('arguments')'
        call Prime
        result = Try(function, arguments)
        sw.intcode = value(ca'.INTCODE')
        select
          when result == '*incorrect call*' then nop
          when \datatype(result, 'W') then call check label': status', sw.intcode, 0
          when result < -1 then call check label': status', sw.intcode, result
          when result = -1 then call check label': status', sw.intcode value(ca'.SQLCODE'), '-1 -1'
          when wordpos(function, 'LOADFUNCS GETDATA') > 0 then call check label': status', sw.intcode, -19
          otherwise call check label': status', sw.intcode, 0
        end
      end
    end
  end
  return

/* The nth of the texts separated by ~. */
Piece: procedure
  parse arg texts, n
  do n - 1
    parse var texts . '~' texts
  end
  parse var texts piece '~'
  return piece

/*
TABLE
-- No connection open yet.
*            | CONNECT     | 1, 2, 3, 4, 5, 6              | call
sqlite       | CONNECT     | , 'u'                         | -99 | 'username argument not used.'
sqlite       | CONNECT     | , , 'p', 'd.db'               | -99 | 'password argument not used.'
sqlite       | CONNECT     | , , , , 'h'                   | -99 | 'host name argument not used.'
sqlite       | CONNECT     | , mb, mb                      | -99 | 'username argument not used.'
sqlite       | CONNECT     | 'c', '', '', 'x.db', ''       | 0
sqlite       | DISCONNECT  | 'c'                           | 0
mysql pg     | CONNECT     | 'c', mb, password, db         | -1
mysql        | CONNECT     | 'c', user, mb, db             | -1  | ^'Access denied for user'
mysql pg     | CONNECT     | 'c', user, nul, db            | -67 | 'the password argument holds a NUL byte'
-- libpq's SCRAM hashes a password 4096 times with it as the key: one of 1 MB
-- takes seconds (minutes under memcheck), so pelmar's row has one of 300 bytes
pg           | CONNECT     | 'c', user, long, db           | -1  | ^'connection to server'
mysql pg     | CONNECT     | 'c', user, password, mb       | -1
mysql pg     | CONNECT     | 'c', user, password, long     | -1
mysql        | CONNECT     | 'c', user, password, db, long | -1  | ^'Unknown server host'
pg           | CONNECT     | 'c', user, password, db, long | -1  | ^'could not translate host name'
mysql pg     | CONNECT     | 'c', user, password, db       | 0
mysql pg     | DISCONNECT  | 'c'                           | 0
*            | DISCONNECT  | 1, 2                          | call
*            | DISCONNECT  |                               | 0
*            | DISCONNECT  | mb                            | 0
*            | DEFAULT     | 1, 2                          | call
*            | DEFAULT     |                               | ''
*            | DEFAULT     | ''                            | ''
*            | DEFAULT     | long                          | -6  | toolong
*            | DEFAULT     | longest                       | -22 | 'no connections open.'
*            | COMMIT      | 1, 2                          | call
*            | COMMIT      | mb                            | -22 | 'no connections open.'
*            | ROLLBACK    | nul, nul                      | call
*            | ROLLBACK    |                               | -22
*            | COMMAND     |                               | call
*            | COMMAND     | mb                            | -25 | 'no connection is current'
*            | COMMAND     | 's', 'select 1', 'x'          | -25 | 'no connection is current'
*            | PREPARE     | 's'                           | call
*            | PREPARE     | 's', 'select 1', 'x'          | call
*            | PREPARE     | 's', 'select 1'               | -25 | 'no connection is current'
*            | DISPOSE     |                               | call
*            | DISPOSE     | 's', 's'                      | call
*            | DISPOSE     | 's'                           | -22 | 'no connections open.'
*            | EXECUTE     |                               | call
*            | EXECUTE     | ''                            | -22
*            | OPEN        |                               | call
*            | OPEN        | mb, mb, mb                    | -22
*            | CLOSE       |                               | call
*            | CLOSE       | 's', ''                       | call
*            | CLOSE       | nul                           | -22
*            | FETCH       |                               | call
*            | FETCH       | 's', 1, 2                     | call
*            | FETCH       | 's', 'abc'                    | -22
*            | DESCRIBE    |                               | call
*            | DESCRIBE    | 's', 't', 'u'                 | call
*            | DESCRIBE    | 's'                           | -25 | 'no connection is current'
*            | GETDATA     |                               | 0
*            | GETDATA     | mb, nul, long, '-1'           | 0
*            | VARIABLE    |                               | call
*            | VARIABLE    | 'ROWLIMIT', 1, 2              | call
*            | VARIABLE    | ''                            | -19 | 'null ("") variable name.'
*            | VARIABLE    | , 5                           | -19 | 'null ("") variable name.'
*            | VARIABLE    | long                          | -6  | toolong
*            | VARIABLE    | longest                       | -11 | 'unknown variable "'longname'".'
*            | VARIABLE    | mb, 1                         | -6  | toolong
*            | VARIABLE    | 'ROWLIMIT' || '00'x || 'x'    | 0
*            | VARIABLE    | 'nosuch' || '00'x || 'ROWLIMIT' | -11 | 'unknown variable "NOSUCH".'
*            | VARIABLE    | 'ROWLIMIT', 'abc'             | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', '-1'              | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', '+5'              | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', '99999999999'     | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', '2147483648'      | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', '1e3'             | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', ' 3'              | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', '3' || '00'x      | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT', mb                | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'ROWLIMIT'                    | 0
*            | VARIABLE    | 'ROWLIMIT', '2147483647'      | 0
*            | VARIABLE    | 'ROWLIMIT'                    | 2147483647
*            | VARIABLE    | 'ROWLIMIT', ''                | 0
*            | VARIABLE    | 'ROWLIMIT'                    | 0
*            | VARIABLE    | 'DEBUG', '+5'                 | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'DEBUG', '99999999999'        | -7  | 'value is not a valid integer.'
*            | VARIABLE    | 'DEBUG'                       | 0
*            | VARIABLE    | 'AUTOCOMMIT', 'abc'           | -97 | 'value is not a valid boolean.'
*            | VARIABLE    | 'AUTOCOMMIT', '-1'            | -97 | 'value is not a valid boolean.'
*            | VARIABLE    | 'AUTOCOMMIT', '1e3'           | -97 | 'value is not a valid boolean.'
*            | VARIABLE    | 'AUTOCOMMIT', '1' || '00'x    | -97 | 'value is not a valid boolean.'
*            | VARIABLE    | 'AUTOCOMMIT', mb              | -97 | 'value is not a valid boolean.'
-- pelmar runs the table with AUTOCOMMIT 1 (see Try)
*            | VARIABLE    | 'AUTOCOMMIT'                  | backend = 'pg'
*            | VARIABLE    | 'NULLSTRINGOUT', long         | -6  | 'identifier is too long; max length is' limit
*            | VARIABLE    | 'NULLSTRINGOUT', mb           | -6  | 'identifier is too long; max length is' limit
*            | VARIABLE    | 'NULLSTRINGIN', left(long, limit + 1) | -6 | 'identifier is too long; max length is' limit
*            | VARIABLE    | 'NULLSTRINGIN', nul           | 0
*            | VARIABLE    | 'NULLSTRINGIN'                | nul
*            | VARIABLE    | 'NULLSTRINGIN', ''            | 0
*            | VARIABLE    | 'NULLSTRINGIN'                | ''
*            | VARIABLE    | 'DEBUGFILE', long             | -6  | 'identifier is too long; max length is 255'
*            | VARIABLE    | 'DEBUGFILE', mb               | -6  | 'identifier is too long; max length is 255'
*            | VARIABLE    | 'DEBUGFILE'                   | 'stderr'
*            | VARIABLE    | 'VERSION', mb                 | -12 | 'variable "VERSION" is not settable.'
*            | VARIABLE    | 'SUPPORTSPLACEMARKERS', ''    | -12 | 'variable "SUPPORTSPLACEMARKERS" is not settable.'
*            | GETINFO     | 'x'                           | call
*            | GETINFO     | 1, 2, 3, 4                    | call
*            | GETINFO     | , 'DBMSNAME'                  | -22 | 'no connections open.'
*            | GETINFO     | , ''                          | -51 | 'zero length identifier'
*            | GETINFO     | mb, mb, mb                    | -6  | toolong
*            | GETINFO     | longest, longest, longest     | -22
*            | GETINFO     | , 'DBMSNAME', ''              | -22 | 'no connections open.'
sqlite       | DATASOURCES | 1, 2                          | call
mysql pg     | DATASOURCES | 1, 2                          | call kept
sqlite       | DATASOURCES |                               | 0
sqlite       | DATASOURCES | long                          | -6  | toolong
sqlite       | DATASOURCES | longest                       | 0
sqlite       | =           | value(longname'.DSN_NAME.0')  | 0
sqlite       | DATASOURCES | mb                            | -6  | toolong
sqlite       | DATASOURCES | nul                           | 0
sqlite       | =           | ab.dsn_name.0 ab.dsn_description.0 | '0 0'
mysql pg     | DATASOURCES |                               | -25 | 'no connection is current'
sqlite       | TABLES      | 1, 2, 3, 4, 5, 6              | call
mysql pg     | TABLES      | 1, 2, 3, 4, 5, 6              | call kept
*            | TABLES      | , , , mb, mb                  | -25 | 'no connection is current'
sqlite       | COLUMNS     | 1, 2, 3                       | call
sqlite       | COLUMNS     | 1, 2, 3, 4, 5, 6              | call
mysql pg     | COLUMNS     | 1, 2, 3                       | call kept
mysql pg     | COLUMNS     | 1, 2, 3, 4, 5, 6              | call kept
*            | COLUMNS     | , , , 't'                     | -25 | 'no connection is current'
mysql pg     | COLUMNS     | 'c', , , ''                   | call kept
*            | GETINSERTID |                               | -25 | 'no connection is current'
*            | GETINSERTID | mb, nul, long, '', 5, 6, 7    | -25
*            | LOADFUNCS   |                               | 0
*            | LOADFUNCS   | mb, nul, long                 | 0
*            | DROPFUNCS   | 'UNLOAD', 'x'                 | call kept

-- A connection, a table and named statements.
sqlite       | CONNECT     | 'c', , , 'bad.db'             | 0
mysql pg     | CONNECT     | 'c', user, password, db       | 0
*            | CONNECT     | 'c'                           | -20 | 'connection already open with name "C".'
*            | CONNECT     | ' c' || '00'x || 'x'          | -20 | 'connection already open with name "C".'
*            | COMMAND     | 'create table t (a int, b varchar(20))' | 0
*            | COMMAND     | 'insert into t values (1, ''one''), (2, ''two''), (3, ''three'')' | 0
sqlite       | COMMIT      | mb                            | -1  | 'cannot commit - no transaction is active'
mysql pg     | COMMIT      | mb                            | 0
sqlite       | CONNECT     | 'x', , , mb                   | -1  | 'unable to open database file'
sqlite       | CONNECT     | 'x', , , long                 | -1  | 'unable to open database file'
sqlite       | CONNECT     | long, , , 'f.db'              | -6  | toolong
mysql pg     | CONNECT     | long, user, password, db      | -6  | toolong
sqlite       | CONNECT     | longest, , , 'f.db'           | 0
mysql pg     | CONNECT     | longest, user, password, db   | 0
*            | DEFAULT     |                               | longname
*            | DEFAULT     | longest || 'tail'             | -6  | toolong
*            | DEFAULT     | longest                       | 0
*            | DISCONNECT  | longest || 'tail'             | -6  | toolong
*            | DISCONNECT  | longest                       | 0
*            | DEFAULT     |                               | ''
sqlite       | CONNECT     | nul, , , 'nul.db'             | 0
mysql pg     | CONNECT     | nul, user, password, db       | 0
*            | DEFAULT     |                               | 'AB'
*            | DEFAULT     | 'ab'                          | 0
*            | DISCONNECT  | 'AB' || '00'x || 'other'      | 0
*            | DEFAULT     | 'nosuch'                      | -21 | 'connection "NOSUCH" is not open.'
*            | DEFAULT     | mb                            | -6  | toolong
*            | DISCONNECT  | nul                           | -21 | 'connection "AB" is not open.'
*            | DISCONNECT  | ''                            | -25 | 'no connection is current'
*            | COMMIT      |                               | -25 | 'no connection is current'
*            | DEFAULT     | '  c'                         | 0
sqlite       | COMMIT      | nul                           | -1  | 'cannot commit - no transaction is active'
sqlite       | ROLLBACK    | mb                            | -1  | 'cannot rollback - no transaction is active'
mysql pg     | ROLLBACK    | mb                            | 0
*            | COMMAND     | mb                            | -1
*            | =           | length(value(ca'.SQLTEXT'))   | 1048576
*            | COMMAND     | 'select count(*) as n from t' | 0
*            | =           | value(prefix'..N.1')          | 3
*            | COMMAND     | '', 'select count(*) as n from t' | 0
*            | =           | value(prefix'..N.0')          | 1
*            | COMMAND     | longest, 'select 1 as x'      | 0
*            | =           | value(longname'.X.1')         | 1
*            | COMMAND     | long, 'select 2 as x'         | -6  | toolong
*            | COMMAND     | mb, 'select 2 as x'           | -6  | toolong
*            | COMMAND     | nul, 'select 3 as x'          | 0
*            | =           | ab.x.1 ab.x.0                 | '3 1'
sqlite       | COMMAND     | 's', 'select 4 as x' || '00'x || 'garbage' | 0
sqlite       | =           | s.x.1                         | 4
mysql        | COMMAND     | 's', 'select 4 as x' || '00'x || 'garbage' | -1 | ^'You have an error in your SQL syntax'
pg           | COMMAND     | 's', 'select 4 as x' || '00'x || 'garbage' | -1 | 'invalid byte sequence for encoding "UTF8": 0x00'
*            | COMMAND     | 's', 'select 1 as x' || copies(' ', 1048576) | 0
*            | COMMAND     | 's', 'select ''' || mb || ''' as v' | 0
*            | =           | length(s.v.1)                 | 1048576
sqlite       | COMMAND     | 's', 'select ''' || nul || ''' as v' | -1 | 'unrecognized token: "''ab"'
mysql        | COMMAND     | 's', 'select ''' || nul || ''' as v' | 0
mysql        | =           | s.v.1                         | nul
pg           | COMMAND     | 's', 'select ''' || nul || ''' as v' | -1 | 'invalid byte sequence for encoding "UTF8": 0x00'
sqlite       | COMMAND     | 's', 'insert into t values (?, ?)', 'INT', 4, 'TEXT', mb | 0
sqlite       | COMMAND     | 's', 'insert into t values (?, ?)', 'int', 5, 'TEXT', nul | 0
sqlite       | COMMAND     | 's', 'select length(cast(b as blob)) as n from t where a >= 4 order by a' | 0
sqlite       | =           | s.n.1 s.n.2                   | 1048576 5
*            | COMMAND     | 's', 'insert into t values (?, ?)', 'abc' | -62 | 'bind values must be paired'
*            | COMMAND     | 's', 'insert into t values (?, ?)', 'INT', 6 | -61 | '1 bind variables passed. 2 expected.'
*            | COMMAND     | 's', 'insert into t values (?, ?)', 'NUMBER', 1, 'TEXT', 2 | -64 | 'invalid datatype <NUMBER> specified.'
*            | COMMAND     | 's', 'insert into t values (?, ?)', nul, 1, 'TEXT', 2 | -64 | 'invalid datatype <ab> specified.'
*            | COMMAND     | 's', 'insert into t values (?, ?)', '', 1, 'TEXT', 2 | -64 | 'invalid datatype <> specified.'
*            | COMMAND     | 's', 'insert into t values (?, ?)', 'FILE:TEXT', nul, 'TEXT', 2 | -86 | '<open> on file <ab> failed: No such file or directory.'
*            | COMMAND     | 's', 'select ? as v, ? as w', 'FILE:TEXT', '', 'TEXT', 2 | 0
*            | =           | length(s.v.1) s.w.1           | 0 2
*            | COMMAND     | 's', 'insert into t values (?, ?)', 'INTEGER', '-1', 'INTEGER', '99999999999' | 0
*            | COMMAND     | 's', 'select b from t where a = -1' | 0
*            | =           | s.b.1                         | '99999999999'
*            | COMMAND     | 's', 'delete from t where a not in (1, 2, 3)' | 0
sqlite       | =           | value(ca'.ROWCOUNT')          | 3
mysql pg     | =           | value(ca'.ROWCOUNT')          | 1

*            | PREPARE     | '', 'select 1'                | -18 | 'statement name omitted or null'
*            | PREPARE     | , 'select 1'                  | -18 | 'statement name omitted or null'
*            | PREPARE     | long, 'select a from t order by a' | -6 | toolong
*            | PREPARE     | longest, 'select a from t order by a' | 0
*            | OPEN        | longest || 'tail'             | -6  | toolong
*            | OPEN        | '  'longest                   | 0
*            | FETCH       | longest                       | 1
*            | =           | value(longname'.A')           | 1
*            | DISPOSE     | longname                      | 0
*            | PREPARE     | nul, 'select a from t order by a' | 0
*            | OPEN        | 'ab'                          | 0
*            | FETCH       | 'AB' || '00'x, 2              | 2
*            | =           | ab.a.2 ab.a.0                 | '2 2'
*            | DISPOSE     | nul                           | 0
*            | PREPARE     | 'q', 'select a, b from t order by a' | 0
*            | OPEN        | ''                            | -23 | 'statement name omitted or null'
*            | OPEN        | long                          | -6  | toolong
*            | OPEN        | longest                       | -24 | 'statement "'longname'" does not exist'
*            | OPEN        | mb                            | -6  | toolong
*            | OPEN        | 'q'                           | 0
mysql pg     | OPEN        | 'q', mb, nul                  | -64 | 'invalid datatype <'mb'> specified.'
*            | FETCH       | 'q', 'abc'                    | -14 | '<num-rows> is not a valid integer.'
sqlite       | FETCH       | 'q', '-1'                     | -14 | '<num-rows> is not a valid integer.'
sqlite       | FETCH       | 'q', '+5'                     | -14 | '<num-rows> is not a valid integer.'
sqlite       | FETCH       | 'q', '99999999999'            | -14 | '<num-rows> is not a valid integer.'
*            | FETCH       | 'q', '99999999999999999999'   | -14 | '<num-rows> is not a valid integer.'
*            | FETCH       | 'q', '1e3'                    | -14 | '<num-rows> is not a valid integer.'
*            | FETCH       | 'q', ' 3'                     | -14 | '<num-rows> is not a valid integer.'
*            | FETCH       | 'q', '1' || '00'x             | -14 | '<num-rows> is not a valid integer.'
*            | FETCH       | 'q', mb                       | -14 | '<num-rows> is not a valid integer.'
*            | FETCH       | 'q', ''                       | 1
*            | =           | q.a q.b                       | '1 one'
mysql pg     | FETCH       | 'q', '+1'                     | 1
mysql pg     | FETCH       | 'q', '-1'                     | 1
mysql pg     | =           | q.a.1 q.a.0                   | '3 1'
mysql pg     | OPEN        | 'q'                           | 0
mysql pg     | FETCH       | 'q', '99999999999'            | 3
sqlite       | FETCH       | 'q', 0                        | 2
*            | FETCH       | 'q'                           | 0
*            | CLOSE       | ''                            | -23 | 'statement name omitted or null'
*            | CLOSE       | long                          | -6  | toolong
*            | CLOSE       | longest                       | -24 | 'statement "'longname'" does not exist'
*            | CLOSE       | 'q'                           | 0
*            | FETCH       | 'q'                           | -26 | 'statement "Q" has not been OPENed or EXECUTEd'
sqlite       | DESCRIBE    | 'q', ''                       | 2
*            | PREPARE     | 'u', 'update t set b = ''x'' where a = 9' | 0
*            | OPEN        | 'u'                           | -13 | 'statement "U" is not a query.'
sqlite       | PREPARE     | 'u', 'update t set b = ? where a = ?' | 0
sqlite       | EXECUTE     | 'u', 'TEXT', mb, 'INTEGER', 1 | 0
sqlite       | =           | value(ca'.ROWCOUNT')          | 1
sqlite       | EXECUTE     | 'u', 'TEXT', 'x'              | -61 | '1 bind values passed. 2 expected'
sqlite       | EXECUTE     | 'u', 'TEXT'                   | -62 | 'bind values must be paired'
sqlite       | EXECUTE     | 'u', 'TEXT', nul, 'INTEGER', '99999999999' | 0
sqlite       | =           | value(ca'.ROWCOUNT')          | 0
mysql pg     | EXECUTE     | 'u', mb, nul                  | -64 | 'invalid datatype <'mb'> specified.'
*            | EXECUTE     | nul                           | -24 | 'statement "AB" does not exist'
*            | DISPOSE     | 'u'                           | 0
*            | DISPOSE     | 'u'                           | -24 | 'statement "U" does not exist'
sqlite       | PREPARE     | 'd', 't'                      | 0
mysql pg     | PREPARE     | 'd', 'select a, b from t'     | 0
*            | DESCRIBE    | 'd', long                     | -6  | toolong
*            | DESCRIBE    | 'd', longest                  | 2
*            | =           | value(longname'.COLUMN.NAME.0') | 2
*            | DESCRIBE    | ''                            | -23 | 'statement name omitted or null'
*            | DESCRIBE    | mb                            | -6  | toolong
sqlite       | PREPARE     | 'd', 't'                      | 0
*            | DESCRIBE    | 'd', nul                      | 2
*            | =           | ab.column.name.2 ab.column.name.0 | 'b 2'
sqlite       | PREPARE     | 'bad', mb || ' x'             | -1  | 'near "' || mb || '": syntax error'
sqlite       | PREPARE     | 'bad', mb                     | 0
mysql pg     | PREPARE     | 'bad', mb || ' x'             | 0
mysql        | OPEN        | 'bad'                         | -1  | ^'You have an error in your SQL syntax'
pg           | OPEN        | 'bad'                         | -1  | ^'syntax error at or near'

*            | GETINFO     | , 'DBMSNAME'                  | word('SQLite3 mySQL PostgreSQL', wordpos(backend, 'sqlite mysql pg'))
*            | GETINFO     | 'c', 'DBMSNAME'               | word('SQLite3 mySQL PostgreSQL', wordpos(backend, 'sqlite mysql pg'))
*            | GETINFO     | long, 'DBMSNAME'              | -6  | toolong
*            | GETINFO     | longest, 'DBMSNAME'           | -21 | 'connection "'longname'" is not open.'
*            | GETINFO     | nul, 'DBMSNAME'               | -21 | 'connection "AB" is not open.'
*            | GETINFO     | 'c', 'dbmsname' || '00'x || 'x' | word('SQLite3 mySQL PostgreSQL', wordpos(backend, 'sqlite mysql pg'))
*            | GETINFO     | , long                        | -6  | toolong
*            | GETINFO     | , longest                     | -11 | 'unknown variable "'longname'".'
*            | GETINFO     | , 'ROWLIMIT'                  | -11 | 'unknown variable "ROWLIMIT".'
*            | GETINFO     | , mb, 'stem'                  | -6  | toolong
*            | GETINFO     | , 'DBMSNAME', long            | -6  | 'identifier is too long; max length is' limit + 1
*            | GETINFO     | , 'DBMSNAME', longest'n'      | 0
*            | =           | value(longname'N.1')          | word('SQLite3 mySQL PostgreSQL', wordpos(backend, 'sqlite mysql pg'))
*            | GETINFO     | , 'DBMSNAME', nul             | 0
*            | =           | ab.1 ab.0                     | word('SQLite3 mySQL PostgreSQL', wordpos(backend, 'sqlite mysql pg')) 1

*            | TABLES      | long                          | -6  | toolong
*            | TABLES      | longest                       | 0
*            | =           | value(longname'.TABLE_NAME.1') | 't'
*            | TABLES      | nul                           | 0
*            | =           | ab.table_name.0               | 1
sqlite       | TABLES      | 'p', , , mb                   | -1  | 'LIKE or GLOB pattern too complex'
sqlite       | TABLES      | 'p', , , long                 | 0
mysql pg     | TABLES      | 'p', , , mb                   | 0
*            | =           | p.table_name.0                | 0
sqlite mysql | TABLES      | 'p', mb, mb, nul, long        | 0
pg           | TABLES      | 'p', mb, mb, nul, long        | -1  | 'invalid byte sequence for encoding "UTF8": 0x00'
*            | TABLES      | 'p', , , '''" t', '"'''       | 0
*            | TABLES      | 'p', , , 't', ''              | 0
*            | =           | p.table_name.0 p.table_name.1 | '1 t'
sqlite mysql | COLUMNS     | 'p', mb, nul, 't', mb         | 0
pg           | COLUMNS     | 'p', mb, nul, 't', mb         | -1  | 'invalid byte sequence for encoding "UTF8": 0x00'
pg           | COLUMNS     | 'p', mb, , 't'                | 0
*            | =           | p.column_name.0 p.column_name.2 | '2 b'
*            | COLUMNS     | long, '', '', 't'             | -6  | toolong
*            | COLUMNS     | longest, '', '', 't'          | 0
*            | =           | value(longname'.COLUMN_NAME.1') | 'a'
sqlite       | COLUMNS     | 'p', , , mb                   | 0
sqlite       | =           | p.column_name.0               | 0
sqlite       | COLUMNS     | 'p', , , 't"x'                | 0
sqlite       | COLUMNS     | 'p', , , 't' || '00'x || 'x'  | -1  | 'unrecognized token: ""t"'
sqlite       | COLUMNS     | 'p', , , ''                   | 0
mysql        | COLUMNS     | 'p', , , mb                   | -1  | ^'Incorrect table name'
mysql        | COLUMNS     | 'p', , , 't`x'                | -1  | ^'Table'
pg           | COLUMNS     | 'p', , , mb                   | -1  | ^'relation "'
pg           | COLUMNS     | 'p', , , 't"x'                | -1  | 'relation "t"x" does not exist'
mysql pg     | COLUMNS     | 'p', , , 't' || '00'x || 'x'  | -1
*            | DATASOURCES | long                          | -6  | toolong
*            | DATASOURCES | longest                       | 0
*            | DATASOURCES | mb                            | -6  | toolong
*            | GETINSERTID | mb, nul, 1, 2                 | word('6 0 -1', wordpos(backend, 'sqlite mysql pg'))
*            | DISCONNECT  | mb                            | -6  | toolong
*            | DISCONNECT  | ' c'                          | 0
*            | DISCONNECT  | 'c'                           | 0
*            | COMMIT      |                               | -22 | 'no connections open.'
*            | SWEEP       |                               |

-- Terminating the package: only exactly UNLOAD, in any case, withdraws the functions.
*            | DROPFUNCS   | nul                           | 0
*            | VARIABLE    | 'ROWLIMIT'                    | -11 | 'unknown variable "ROWLIMIT".'
*            | DROPFUNCS   | 'UNLOAD' || '00'x             | 0
*            | DROPFUNCS   | mb                            | 0
*            | DROPFUNCS   | 'unload', mb                  | call kept
*            | =           | rxfuncquery(prefix'CONNECT')  | 0
END
*/
