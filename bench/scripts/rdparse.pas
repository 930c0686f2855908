var src: string;
    pos, len, round, i, total: Integer;

function Peek: string;
begin
  if pos <= len then Result := src[pos] else Result := '';
end;

function Expr: Integer; forward;

function Factor: Integer;
var c: string;
begin
  c := Peek;
  if c = '(' then
  begin
    pos := pos + 1;
    Result := Expr;
    pos := pos + 1;
  end
  else if c = '-' then
  begin
    pos := pos + 1;
    Result := -Factor;
  end
  else
  begin
    Result := 0;
    while (pos <= len) and (src[pos] >= '0') and (src[pos] <= '9') do
    begin
      Result := Result * 10 + Ord(src[pos]) - 48;
      pos := pos + 1;
    end;
  end;
end;

function Term: Integer;
var c: string;
begin
  Result := Factor;
  c := Peek;
  while (c = '*') or (c = '%') do
  begin
    pos := pos + 1;
    if c = '*' then Result := (Result * Factor) mod 1000003
    else Result := Result mod (Factor + 1);
    c := Peek;
  end;
end;

function Expr: Integer;
var c: string;
begin
  Result := Term;
  c := Peek;
  while (c = '+') or (c = '-') do
  begin
    pos := pos + 1;
    if c = '+' then Result := Result + Term else Result := Result - Term;
    c := Peek;
  end;
end;

begin
  total := 0;
  for round := 1 to 10 do
  begin
    for i := 1 to 300 do
    begin
      src := IntToStr(i) + '*(' + IntToStr(round) + '+-3*' + IntToStr(i mod 17) + ')-(' + IntToStr(i * 3) + '%7+12*(4-' + IntToStr(round mod 5) + '))+' + IntToStr(i * i);
      len := Length(src);
      pos := 1;
      total := (total + Expr) mod 1000000007;
    end;
  end;
  WriteLn(IntToStr(total));
end.
