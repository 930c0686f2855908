// Functions with results, recursion, var arguments, early exits and a
// forward declaration.
function Twice(x: Integer): Integer; forward;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then
  begin
    Result := 1;
    exit;
  end;
  Result := n * Fact(n - 1);
end;

procedure AddTo(var total: Integer; amount: Integer);
begin
  total := total + amount;
  amount := 0;
end;

function Twice(x: Integer): Integer;
begin
  Result := x * 2;
end;

function Sign(n: Integer): string;
begin
  Result := 'zero';
  if n < 0 then Result := 'negative'
  else if n > 0 then Result := 'positive';
end;

var t, a: Integer;
begin
  WriteLn(IntToStr(Fact(6)));
  t := 1;
  a := 5;
  AddTo(t, a);
  AddTo(t, 10);
  WriteLn(IntToStr(t) + ' ' + IntToStr(a));
  WriteLn(IntToStr(Twice(Twice(3))));
  WriteLn(Sign(-4) + ' ' + Sign(0) + ' ' + Sign(9));
end.
