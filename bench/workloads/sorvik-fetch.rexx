parse arg file n
call LITECONNECT 'c', , , file
call LITECOMMAND 'r', 'select a, b, c, d from t limit' n
