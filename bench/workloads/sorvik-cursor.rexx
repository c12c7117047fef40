parse arg file n
call LITECONNECT 'c', , , file
call LITEPREPARE 'q', 'select a, b, c, d from t limit' n
call LITEOPEN 'q'
do while LITEFETCH('q') = 1; end
