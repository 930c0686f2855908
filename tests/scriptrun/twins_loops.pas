// Loops counting up and down, with fractional and negative steps, loops
// that run no pass, leaving loops early, and a loop whose control variable
// is a var argument (the caller's variable counts).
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
end.
