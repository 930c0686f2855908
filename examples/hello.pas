{ A first script: a few routines and loops. Run it with
    build/bin/scriptrun examples/hello.pas }

function Fact(N: Integer): Integer;
begin
  if N <= 1 then
    Result := 1
  else
    Result := N * Fact(N - 1);
end;

function IsPrime(N: Integer): Boolean;
var
  D: Integer;
begin
  Result := N > 1;
  D := 2;
  while Result and (D * D <= N) do
  begin
    if N mod D = 0 then
      Result := False;
    D := D + 1;
  end;
end;

procedure Greet(Name: string);
begin
  WriteLn('Hello, ' + Name + '!');
end;

var
  I, Count: Integer;
begin
  Greet('world');

  WriteLn('Factorials of 1 to 6:');
  for I := 1 to 6 do
    WriteLn(Fact(I));

  WriteLn('Primes below 30:');
  Count := 0;
  for I := 2 to 29 do
    if IsPrime(I) then
    begin
      WriteLn(I);
      Count := Count + 1;
    end;

  WriteLn('How many primes:');
  WriteLn(Count);

  I := 10;
  repeat
    I := I - 3;
  until I < 0;
  WriteLn('Counted down to:');
  WriteLn(I);
end.
