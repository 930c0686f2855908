// Loops counting up and down, with fractional and negative steps, loops
// that run no pass, leaving loops early, and a loop whose control variable
// is a var argument (the caller's variable counts). Steps and bounds near
// the ends of Int64 run exactly the turns whose values lie between the
// bounds, also for bounds given as texts.
procedure CountUp(var n: Integer);
begin
  for n := 1 to 3 do WriteLn(n);
end;

var i, s: Integer; x: Double; line: string;
begin
  line := '';
  for i := 10 downto 1 do line := line + IntToStr(i) + ' ';
  WriteLn(line);
  line := '';
  for i := 10 to 1 step -3 do line := line + IntToStr(i) + ' ';
  WriteLn(line);
  s := 0;
  for i := 5 to 1 do s := s + 1;
  WriteLn('no pass ' + IntToStr(s));
  x := 0;
  for i := 1 to 2 step 0.5 do x := x + 1;
  WriteLn(FloatToStr(x));
  i := 0;
  while i < 4 do i := i + 1;
  WriteLn('while ' + IntToStr(i));
  repeat
    i := i - 1;
    if i = 2 then break;
  until i < 0;
  WriteLn('repeat ' + IntToStr(i));
  s := 0;
  for i := 1 to 100 do
  begin
    if i > 4 then break;
    s := s + i;
  end;
  WriteLn('break ' + IntToStr(s));
  repeat
    i := i + 10;
  until True;
  WriteLn('once ' + IntToStr(i));
  s := 100;
  CountUp(s);
  WriteLn('var argument ' + IntToStr(s));
  s := 0;
  for i := 1 to 2 step 9223372036854775807 do s := s + 1;
  WriteLn('largest step ' + IntToStr(s) + ' ' + IntToStr(i));
  s := 0;
  for i := 9223372036854775807 to 0 step -9223372036854775807 do s := s + 1;
  WriteLn('down from the largest ' + IntToStr(s) + ' ' + IntToStr(i));
  s := 0;
  for i := 9000000000000000000 to 1 step -8999999999999999999 do s := s + 1;
  WriteLn('large steps down ' + IntToStr(s) + ' ' + IntToStr(i));
  s := 0;
  for i := '9223372036854775806' to '9223372036854775807' do s := s + 1;
  WriteLn('texts to the largest ' + IntToStr(s));
  s := 0;
  for i := '9223372036854775805' to '9223372036854775806' do s := s + 1;
  WriteLn('texts near the largest ' + IntToStr(s));
  s := 0;
  for i := '2147483646' to '2147483647' do s := s + 1;
  WriteLn('texts ' + IntToStr(s) + ' ' + IntToStr(i));
  s := 0;
  for i := '9' to '10' do s := s + 1;
  WriteLn('texts of two lengths ' + IntToStr(s));
end.
