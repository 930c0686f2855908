local board, dx, dy = {}, {[0] = 2, 1, -1, -2, -2, -1, 1, 2}, {[0] = 1, 2, 2, 1, -1, -2, -2, -1}
local n, depth, nodes = 0, 0, 0
local function tour(x, y, moves)
  nodes = nodes + 1
  if moves == depth then return 1 end
  local result = 0
  for k = 0, 7 do
    local nx = x + dx[k]
    local ny = y + dy[k]
    if nx >= 0 and nx < n and ny >= 0 and ny < n and board[ny * n + nx] == 0 then
      board[ny * n + nx] = moves + 1
      result = result + tour(nx, ny, moves + 1)
      board[ny * n + nx] = 0
    end
  end
  return result
end
local function work(rounds)
  n = 6
  depth = 10
  local total = 0
  nodes = 0
  for round = 1, rounds do
    for i = 0, n * n - 1 do board[i] = 0 end
    board[0] = 1
    total = total + tour(0, 0, 1)
  end
  return total + nodes
end
print(work(2))
