object AgainForm: TAgainForm
  Width = 300
  Height = 200
end
