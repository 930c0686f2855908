{$FORM TSums, Sums.dfm}
// A routine of the form that fails for a zero, and an event that fails.
function Ratio(A, B): Integer;
begin
  Result := A div B;
end;

procedure Edit1Change(Sender);
var Zero;
begin
  Zero := 0;
  Edit1.Tag := 1 div Zero;
end;

// The error of the event the statement sets off is this try's.
procedure SetInsideTry;
begin
  try
    Edit1.Text := 'changed';
    WriteLn('set');
  except
    WriteLn('caught ' + LastExceptionMessage);
  end;
end;

begin
end
