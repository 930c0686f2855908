{ Big numbers kept as digits in an array: the factorials up to n, each
  digit times the factor plus the carry, split with div and mod. }
function Work(n, rounds: Integer): Integer;
var a: Variant; i, k, len, carry, d, sum, round: Integer;
begin
  a := VarArrayCreate([0, 2000], 12);
  sum := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to 2000 do
      a[i] := 0;
    a[0] := 1;
    len := 1;
    for k := 2 to n do
    begin
      carry := 0;
      for i := 0 to len - 1 do
      begin
        d := a[i] * k + carry;
        a[i] := d mod 10;
        carry := d div 10;
      end;
      while carry > 0 do
      begin
        a[len] := carry mod 10;
        carry := carry div 10;
        len := len + 1;
      end;
    end;
    for i := 0 to len - 1 do
      sum := (sum + a[i] * (i mod 7 + 1)) mod 1000000;
  end;
  Result := sum * 10000 + len;
end;

begin
  WriteLn(IntToStr(Work(450, 2)));
end.
