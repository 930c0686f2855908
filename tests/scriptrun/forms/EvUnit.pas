{$FORM TEvForm, Ev.dfm}
// Event routines that fail when their event's name is in FailOn.
var FailOn, Zero;

procedure Happen(What);
begin
  WriteLn('event ' + What);
  if Pos(What, FailOn) > 0 then
  begin
    Zero := 0;
    Zero := 1 div Zero;
  end;
end;

procedure Button1Click(Sender);
begin
  Happen('click');
end;

procedure Edit1Change(Sender);
begin
  Happen('change');
end;

procedure Panel1Resize(Sender);
begin
  Happen('resize');
end;

procedure FormShow(Sender);
begin
  Happen('show');
end;

procedure FormClose(Sender; var Action);
begin
  Happen('close');
end;

procedure Timer1Timer(Sender);
begin
  Timer1.Enabled := False;
  ModalResult := mrOk;
  Happen('timer');
end;

// A routine of the form that sets off an event itself.
procedure ClickIt;
begin
  Button1.Click;
  WriteLn('not after the click');
end;

begin
  FailOn := '';
end
