{$FORM TOwnForm, Own.dfm}
// Arrays held in the form's globals, and controls of its form file that
// its handlers free.
var Names, Grid, Nest, Log;
function NameOf(i);
begin
  Result := Names[i];
end;
procedure FormCreate(Sender);
begin
  Log := '';
  Names := VarArrayCreate([0, 2], 12);
  Names[0] := 'a'; Names[1] := 'b'; Names[2] := 'c';
  Grid := VarArrayCreate([0, 1, 0, 1], 12);
  Grid[1, 1] := 'g11';
  Nest := VarArrayCreate([0, 1], 12);
  Nest[1] := VarArrayCreate([0, 2], 12);
  Nest[1][2] := 'n12';
end;
procedure FormDestroy(Sender);
begin
  WriteLn('destroyed' + Log);
end;
procedure FreeButtonClick(Sender);
begin
  Log := Log + ' click';
  FreeButton.Free;
  try FreeButton.Caption := 'again'; except Log := Log + ' (' + LastExceptionMessage + ')'; end;
end;
procedure OtherClick(Sender);
begin
  Log := Log + ' other';
  Sender.Free;
end;
procedure FieldChange(Sender);
begin
  Log := Log + ' change';
end;
procedure FieldExit(Sender);
begin
  Log := Log + ' exit';
end;
begin
end
