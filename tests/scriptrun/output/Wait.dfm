object WaitForm: TWaitForm
  Caption = 'Waiting for the user'
  object Label1: TLabel
    Caption = 'Nothing closes this form'
  end
end
