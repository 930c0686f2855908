var a, b: Integer;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then
    Result := 1
  else
    Result := n * Fact(n - 1);
end;

procedure Swap(var x, y: Integer);
var t: Integer;
begin
  t := x;
  x := y;
  y := t;
end;

procedure Bump(var n: Integer; by: Integer);
begin
  n := n + by;
  by := 0;
end;

function Fib(n: Integer): Integer;
begin
  if n < 2 then
  begin
    Result := n;
    exit;
  end;
  Result := Fib(n - 1) + Fib(n - 2);
end;

var i: Integer;
begin
  for i := 1 to 12 do
  begin
    if i = 3 then continue;
    if i > 10 then break;
    WriteLn(Fact(i));
  end;
  a := 1; b := 2;
  Swap(a, b);
  WriteLn(a);
  WriteLn(b);
  Bump(a, 40);
  WriteLn(a);
  WriteLn(Fib(20));
end.
