{ The sieve of Eratosthenes, run several times: the primes below n counted
  and summed. }
function Work(n, rounds: Integer): Integer;
var flags: Variant; i, j, count, sum, r: Integer;
begin
  flags := VarArrayCreate([0, n], 12);
  for r := 1 to rounds do
  begin
    for i := 0 to n do
      flags[i] := True;
    count := 0;
    sum := 0;
    for i := 2 to n do
      if flags[i] then
      begin
        count := count + 1;
        sum := (sum + i) mod 1000000;
        j := i * i;
        while j <= n do
        begin
          flags[j] := False;
          j := j + i;
        end;
      end;
  end;
  Result := count * 1000000 + sum;
end;

begin
  WriteLn(IntToStr(Work(100000, 1)));
end.
